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

// What the learner is told when the identity number belongs to another computer.
inline const QString RegisteredElsewhereText =
    QStringLiteral("该证件号码已在其他电脑登记，请联系驾校重置");

// What ExecRemote's result on that dataset came to. This is the one place that recognises a
// refused learner key.
RemoteFailure remoteFailure(bool result, const TClientDataSet &dataSet);
