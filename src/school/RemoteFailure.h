#pragma once

#include <QString>

class TClientDataSet;

// Why a remote call failed, as the learner's pages tell it apart.
enum class RemoteFailure
{
    None,
    Unreachable,         // no connection, no reply in time, or the connection dropped
    Refused,             // the server answered and refused the call
    RegisteredElsewhere, // the identity number belongs to another computer's learner key
};

// What the last ExecRemote on this thread, with that dataset, came to.
RemoteFailure remoteFailure(bool result, const TClientDataSet &dataSet);
