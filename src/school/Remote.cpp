#include "Remote.h"

#include "wire/CommandText.h"
#include "wire/Wire.h"
#include "core/AppContext.h"
#include "core/DriverInfo.h"
#include "core/TdmMain.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "base/Random.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct RemoteState
{
    QMutex mutex;
    std::array<TServerInfo, 3> servers;
    TServerInfo current;
    TSocketConnection scServer;
    QString session;
    QString settingsPath; // where learner keys are kept

    RemoteState()
    {
        for (int i = 0; i < 3; ++i)
            servers[i] = {DefaultServerAddress, DefaultPorts[i],
                          QStringLiteral("dspClient%1").arg(i + 1)};
        current = servers[0];
        scServer.Address = current.Address;
        scServer.Port = current.Port;
        scServer.ServerName = Wire::ServerName;
        scServer.ServerGUID = Wire::DefaultServerGUID;
    }
};

RemoteState &state()
{
    static RemoteState s;
    return s;
}

thread_local bool lastKeyRefused = false;

// The identity number of a profile or grade call, else empty.
QString identityOf(const QString &commandText)
{
    int at = -1;
    if (commandText.startsWith(u"exec proc_Add_Update_EmpInfo ")) at = 2;
    if (commandText.startsWith(u"exec proc_Insert_SchoolEmpGrade ")) at = 1;
    if (at < 0) return {};
    const auto call = CommandText::parse(commandText);
    if (!call || call->params.size() <= at) return {};
    const auto *id = std::get_if<QString>(&call->params[at]);
    return id ? *id : QString();
}

// An INI key for an identity number: itself when plain letters and digits, else its hex.
QString keyName(const QString &identityNumber)
{
    for (QChar c : identityNumber) {
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter())))
            return u"x"_qs + QString::fromLatin1(identityNumber.toUtf8().toHex());
    }
    return identityNumber;
}

QString settingsPath()
{
    QMutexLocker lock(&state().mutex);
    return state().settingsPath;
}

void keepLearnerKey(const QString &identityNumber, const QString &key)
{
    const QString path = settingsPath();
    if (path.isEmpty() || identityNumber.isEmpty()) return;
    static QMutex writing;
    QMutexLocker lock(&writing);
    IniFile(path).writeString(LearnerKeySection, keyName(identityNumber), key);
}

int positiveSetting(const IniFile &ini, const QString &key, int fallback, int highest)
{
    const int v = ini.readInteger(ServerSection, key, fallback);
    return v > 0 && v <= highest ? v : fallback;
}

} // namespace

// Every data module that opens its database chooses the server from the installation file
// beside it.
const bool chooseOnCreate = [] {
    TdmMain::addCreateHook([](const QString &folder) {
        ChooseServer(IniFile(QDir(folder).filePath(AppContext::InstallFileName)));
    });
    return true;
}();

void ChooseServer(const IniFile &installation)
{
    QString address = installation.readString(ServerSection, QStringLiteral("Address")).trimmed();
    if (address.isEmpty()) address = DefaultServerAddress;
    QString guid = installation.readString(ServerSection, QStringLiteral("ServerGUID")).trimmed();
    if (guid.isEmpty()) guid = Wire::DefaultServerGUID;

    std::array<TServerInfo, 3> servers;
    for (int i = 0; i < 3; ++i) {
        servers[i] = {address,
                      positiveSetting(installation, QStringLiteral("Port%1").arg(i + 1),
                                      DefaultPorts[i], 65535),
                      QStringLiteral("dspClient%1").arg(i + 1)};
    }
    const TServerInfo chosen = servers[Random::bounded(3)];

    RemoteState &s = state();
    QMutexLocker lock(&s.mutex);
    s.servers = servers;
    s.current = chosen;
    s.scServer.Address = chosen.Address;
    s.scServer.Port = chosen.Port;
    s.scServer.ServerGUID = guid;
    s.scServer.ConnectTimeout =
        positiveSetting(installation, QStringLiteral("ConnectTimeout"), 3000, 600000);
    s.scServer.ReplyTimeout =
        positiveSetting(installation, QStringLiteral("ReplyTimeout"), 5000, 600000);
    s.scServer.CertificatePin =
        installation.readString(ServerSection, QStringLiteral("CertificateSHA256")).trimmed();
    s.scServer.Plain = installation.readString(ServerSection, QStringLiteral("Transport"))
                           .trimmed()
                           .compare(u"plain", Qt::CaseInsensitive) == 0;
    s.settingsPath = QFileInfo(installation.path()).dir().filePath(QStringLiteral("Configure.ini"));
}

QString LearnerKeyFor(const QString &identityNumber)
{
    const QString path = settingsPath();
    if (path.isEmpty() || identityNumber.isEmpty()) return {};
    return IniFile(path).readString(LearnerKeySection, keyName(identityNumber)).trimmed();
}

bool LastCallRefusedLearnerKey()
{
    return lastKeyRefused;
}

std::array<TServerInfo, 3> Servers()
{
    QMutexLocker lock(&state().mutex);
    return state().servers;
}

TServerInfo CurrentServer()
{
    QMutexLocker lock(&state().mutex);
    return state().current;
}

void copyServerTemplate(TSocketConnection &connection)
{
    QMutexLocker lock(&state().mutex);
    connection.copySettingsFrom(state().scServer);
    connection.Session = state().session;
}

QString SessionToken()
{
    QMutexLocker lock(&state().mutex);
    return state().session;
}

void SetSessionToken(const QString &token)
{
    QMutexLocker lock(&state().mutex);
    state().session = token;
}

bool ConnectServer(TSocketConnection &connection)
{
    connection.setConnected(false);
    if (connection.setConnected(true)) return true;
    connection.setConnected(false);
    return false;
}

bool DisconnectServer(TSocketConnection &connection)
{
    if (connection.setConnected(false)) return true;
    connection.setConnected(false);
    return false;
}

bool ExecRemote(TClientDataSet &dataSet, const QString &commandText, const QString &mode,
                bool showErrors, const std::atomic<bool> *abort, const QString *session)
{
    TSocketConnection connection;
    copyServerTemplate(connection);
    connection.Abort = abort;
    if (session) connection.Session = *session;
    lastKeyRefused = false;
    const QString identity = identityOf(commandText);
    connection.LearnerKey = LearnerKeyFor(identity);

    bool result = false;
    if (!ConnectServer(connection)) {
        if (showErrors) MessageBox::error(ConnectFailedText);
    } else {
        dataSet.close();
        dataSet.setRemoteServer(&connection);
        dataSet.setProviderName(CurrentServer().ProviderName);
        dataSet.setCommandText(commandText);
        if (mode.compare(Wire::ModeExecute, Qt::CaseInsensitive) == 0)
            result = dataSet.Execute();
        else
            result = dataSet.Open();
        if (result && !dataSet.replySession().isEmpty()) SetSessionToken(dataSet.replySession());
        if (result && !dataSet.replyLearnerKey().isEmpty())
            keepLearnerKey(identity, dataSet.replyLearnerKey());
        lastKeyRefused = !result && dataSet.lastError() == Wire::LearnerKeyRefused;
        if (!result && showErrors)
            MessageBox::error(lastKeyRefused ? LearnerKeyRefusedText : CommandFailedText);
        DisconnectServer(connection);
    }
    dataSet.setRemoteServer(nullptr);
    return result;
}
