#pragma once

#include "HubStore.h"
#include "school/CommandText.h"
#include "school/Wire.h"

#include <QStringList>

// The ten remote procedures: each one's parameters, checks and work on the store.
namespace Procedures {

// "Q" a quoted text, "N" a decimal integer, in the order sent; nullptr for an unknown name.
const char *signature(const QString &procedure);
QStringList names();

// Runs a checked request (server name, GUID, provider and mode already accepted). Never
// throws; every refusal is a reply with ok false and a reason.
Wire::Reply execute(HubStore &store, const TLoginPolicy &policy, const Wire::Request &request);

} // namespace Procedures
