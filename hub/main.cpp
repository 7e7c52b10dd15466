#include "Admin.h"
#include "Certificate.h"
#include "HubServer.h"
#include "HubSettings.h"
#include "HubStore.h"
#include "Password.h"
#include "base/IniFile.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so the workers finish and the store closes cleanly.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int usageError(const QString &message)
{
    QTextStream(stderr) << "wendrilhub: " << message << "\n\n" << hubUsage();
    return 2;
}

// Connections and store files share the descriptors: the soft limit goes up to the hard one,
// and the connection limit stays below it, keeping some for the store and the workers.
void fitConnectionsToDescriptors(HubSettings &s)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const rlim_t reserve = 32 + rlim_t(s.threads + s.passwordThreads) * 4;
    if (limit.rlim_cur == RLIM_INFINITY) return;
    // Below the reserve, half the descriptors still go to connections rather than none.
    const rlim_t forConnections =
        limit.rlim_cur > reserve ? limit.rlim_cur - reserve : qMax<rlim_t>(1, limit.rlim_cur / 2);
    s.maxConnections = int(qMin<rlim_t>(rlim_t(s.maxConnections), forConnections));
}

// Points the trainer's installation settings at this server; other settings stay.
bool writeInstallIni(const HubSettings &s, const QList<quint16> &ports)
{
    const QHostAddress listening(s.address);
    const QString address = listening == QHostAddress::AnyIPv4 || listening == QHostAddress::Any
                                ? QStringLiteral("127.0.0.1")
                                : s.address;
    IniFile ini(s.installIni);
    bool ok =
        ini.writeString(QStringLiteral("Server"), QStringLiteral("Address"), address) &&
        ini.writeString(QStringLiteral("Server"), QStringLiteral("ServerGUID"), s.serverGUID) &&
        writeServerIdentity(s, ini);
    for (int i = 0; i < ports.size(); ++i)
        ok = ok && ini.writeInteger(QStringLiteral("Server"), QStringLiteral("Port%1").arg(i + 1),
                                    ports[i]);
    return ok;
}

bool writeReadyFile(const HubSettings &s, const QList<quint16> &ports)
{
    QSaveFile f(s.readyFile);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray line = s.address.toUtf8();
    for (quint16 p : ports)
        line += ' ' + QByteArray::number(p);
    f.write(line + '\n');
    return f.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // The store holds learners' identity and mobile numbers: files it makes are the owner's.
    umask(077);
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("wendrilhub"));
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(u"--help"_qs) || arguments.contains(u"-h"_qs)) {
        QTextStream(stdout) << hubUsage();
        return 0;
    }

    HubSettings settings;
    QStringList positional;
    QString error;
    if (!parseHubArguments(arguments, settings, &positional, &error)) return usageError(error);
    if (!positional.isEmpty()) {
        if (positional.first() != u"admin")
            return usageError(QStringLiteral("unknown command ") + positional.first());
        // Store options may also stand between "admin" and its command.
        QStringList command;
        if (!parseHubArguments(positional.mid(1), settings, &command, &error))
            return usageError(error);
        return runAdmin(settings, command);
    }

    if (!Password::initialise()) {
        QTextStream(stderr) << "wendrilhub: libsodium cannot start\n";
        return 1;
    }
    {
        HubStore store;
        if (!store.open(settings.storePath, &error)) {
            QTextStream(stderr) << "wendrilhub: cannot open the store "
                                << HubSql::displayName(settings.storePath) << ": " << error << '\n';
            return 1;
        }
    }

    fitConnectionsToDescriptors(settings);
    HubServer server(settings);
    if (!server.listen(&error)) {
        QTextStream(stderr) << "wendrilhub: " << error << '\n';
        return 1;
    }
    const QList<quint16> ports = server.ports();
    if (!settings.installIni.isEmpty() && !writeInstallIni(settings, ports)) {
        QTextStream(stderr) << "wendrilhub: cannot write " << settings.installIni << '\n';
        return 1;
    }
    if (!settings.readyFile.isEmpty() && !writeReadyFile(settings, ports)) {
        QTextStream(stderr) << "wendrilhub: cannot write " << settings.readyFile << '\n';
        return 1;
    }
    quitOnSignals(app);
    return app.exec();
}
