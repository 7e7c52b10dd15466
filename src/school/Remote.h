#pragma once

#include "TClientDataSet.h"
#include "TSocketConnection.h"

#include <QString>

#include <array>
#include <atomic>

class IniFile;

// One endpoint of the application server.
struct TServerInfo
{
    QString Address;
    qint32 Port = 0;
    QString ProviderName;
};

// The remote calls of the whole run: the endpoint table, the endpoint chosen at start, the
// template connection and the school session. Everything here may be called from any thread.

inline const QString ConnectFailedText = QStringLiteral("无法连接远程服务器，操作失败！");
inline const QString CommandFailedText = QStringLiteral("与远程服务器断开连接，操作失败！");
// The server took the connection and never answered (wedged or overloaded).
inline const QString NoAnswerText = QStringLiteral("远程服务器没有应答，操作失败，请稍后再试！");
// A profile or grade of an identity number registered from another computer was refused.
inline const QString LearnerKeyRefusedText =
    QStringLiteral("该证件号码已在其他电脑登记，请联系驾校重置");

// Installation settings, section [Server]: Address, Port1..Port3, ServerGUID, ConnectTimeout
// and ReplyTimeout (ms), CertificateSHA256 (the server certificate's fingerprint, pinned) and
// Transport ("plain" asks for plain TCP, honoured for loopback addresses only).
inline const QString ServerSection = QStringLiteral("Server");
inline constexpr qint32 DefaultPorts[3] = {2112, 2113, 2114};
inline const QString DefaultServerAddress = QStringLiteral("127.0.0.1");

// Fills the three endpoints from the installation settings and picks one of them at random
// (Random seam) as CurrentServer; the template connection takes its address and port. The
// learner keys are kept in the settings file beside the installation file (Configure.ini).
void ChooseServer(const IniFile &installation);

QString LearnerKeyFor(const QString &identityNumber);
std::array<TServerInfo, 3> Servers();
TServerInfo CurrentServer();
// A copy of the template's settings: address, port, server name and GUID, time-outs.
void copyServerTemplate(TSocketConnection &connection);

// Sends the command text to the provider of CurrentServer on a connection of its own.
// Mode "execute" (any case) executes; anything else opens and fetches the rows into the
// dataset. False when the server cannot be reached or the command fails; with showErrors
// the failure is shown (off the GUI thread the box is queued, never waited for).
// Profile and grade calls (proc_Add_Update_EmpInfo, proc_Insert_SchoolEmpGrade) carry the key
// kept for their identity number; a key issued by the reply is kept. When the server refuses
// the key, the result is False, LastCallRefusedLearnerKey() is true on this thread, and with
// showErrors LearnerKeyRefusedText is shown instead of the general message.
// With abort, a call under way gives up within a few dozen ms once it is set (its result is
// then false and unused). With session, that school session is sent instead of the current
// one (the session as it was when a call was asked for, on another thread).
bool ExecRemote(TClientDataSet &dataSet, const QString &commandText, const QString &mode,
                bool showErrors, const std::atomic<bool> *abort = nullptr,
                const QString *session = nullptr);
// Whether the last ExecRemote on this thread failed because the learner key was refused.
bool LastCallRefusedLearnerKey();

// The two connection steps of ExecRemote.
bool ConnectServer(TSocketConnection &connection);
bool DisconnectServer(TSocketConnection &connection);

// The school session: set by a successful login reply, sent with every later call.
QString SessionToken();
void SetSessionToken(const QString &token);
