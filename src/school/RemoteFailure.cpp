#include "RemoteFailure.h"

#include "Remote.h"
#include "TClientDataSet.h"

RemoteFailure remoteFailure(bool result, const TClientDataSet &dataSet)
{
    if (result) return RemoteFailure::None;
    if (LastCallRefusedLearnerKey()) return RemoteFailure::RegisteredElsewhere;
    return dataSet.answered() ? RemoteFailure::Refused : RemoteFailure::Unreachable;
}
