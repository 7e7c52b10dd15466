#include "RemoteFailure.h"

#include "TClientDataSet.h"

namespace {
// The server's error text for a call whose identity number is registered with another key.
const QString LearnerKeyRefusedError = QStringLiteral("learner key refused");
} // namespace

RemoteFailure remoteFailure(bool result, const TClientDataSet &dataSet)
{
    if (result) return RemoteFailure::None;
    if (!dataSet.answered()) return RemoteFailure::Unreachable;
    if (dataSet.lastError() == LearnerKeyRefusedError) return RemoteFailure::RegisteredElsewhere;
    return RemoteFailure::Refused;
}
