#pragma once

#include "HubStore.h"
#include "wire/CommandText.h"
#include "wire/Wire.h"

#include <QStringList>

// The remote procedures: each one's parameters, request size cap, checks and work on the store.
namespace Procedures {

// "Q" a quoted text, "N" a decimal integer, in the order sent; nullptr for an unknown name.
const char *signature(const QString &procedure);
QStringList names();

// Request frames of most procedures stay under this; none may exceed largestRequest().
inline constexpr qsizetype DefaultRequestLimit = 64 * 1024;
qsizetype requestLimit(const QString &procedure); // 0 for an unknown name
qsizetype largestRequest();
// Procedures that check a password, and so run in the bounded queue of password checks.
bool checksPassword(const QString &procedure);
// The procedure name of a command text, without checking the rest ("" when there is none).
QString procedureOf(const QString &commandText);

// Passwords of school logins have at least this many characters.
inline constexpr int MinPasswordLength = 12;

// Runs a checked request (server name, GUID, provider and mode already accepted) from a client
// address. Never throws; every refusal is a reply with ok false and a reason.
Wire::Reply execute(HubStore &store, const TLoginPolicy &policy, const Wire::Request &request,
                    const QString &address);

} // namespace Procedures
