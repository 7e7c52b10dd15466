#include "HubSettings.h"

#include "base/IniFile.h"
#include "wire/Wire.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString Section = QStringLiteral("Hub");

bool parsePorts(const QString &text, QList<quint16> &ports)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 3) return false;
    QList<quint16> out;
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 65535) return false;
        out.append(static_cast<quint16>(v));
    }
    ports = out;
    return true;
}

bool parseNumber(const QString &text, int lowest, int highest, int &out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lowest || v > highest) return false;
    out = v;
    return true;
}

struct NumberOption
{
    QString option;
    QString key;
    int HubSettings::*field;
    int lowest;
    int highest;
};

const QList<NumberOption> &numberOptions()
{
    static const QList<NumberOption> list{
        {QStringLiteral("--request-timeout"), QStringLiteral("RequestTimeout"),
         &HubSettings::requestTimeoutMs, 100, 600000},
        {QStringLiteral("--login-window"), QStringLiteral("LoginWindow"),
         &HubSettings::loginWindowSeconds, 1, 86400},
        {QStringLiteral("--login-failures"), QStringLiteral("LoginFailures"),
         &HubSettings::loginMaxFailures, 1, 1000},
        {QStringLiteral("--session-hours"), QStringLiteral("SessionHours"),
         &HubSettings::sessionHours, 1, 24 * 365},
        {QStringLiteral("--login-address-failures"), QStringLiteral("LoginAddressFailures"),
         &HubSettings::loginAddressFailures, 1, 100000},
        {QStringLiteral("--threads"), QStringLiteral("Threads"), &HubSettings::threads, 1, 64},
        {QStringLiteral("--password-threads"), QStringLiteral("PasswordThreads"),
         &HubSettings::passwordThreads, 1, 16},
        {QStringLiteral("--password-queue"), QStringLiteral("PasswordQueue"),
         &HubSettings::passwordQueue, 0, 10000},
        {QStringLiteral("--max-connections"), QStringLiteral("MaxConnections"),
         &HubSettings::maxConnections, 1, 100000},
        {QStringLiteral("--max-per-address"), QStringLiteral("MaxPerAddress"),
         &HubSettings::maxPerAddress, 1, 100000},
    };
    return list;
}

bool applyConfigFile(const QString &path, HubSettings &s, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("no such configuration file: ") + path;
        return false;
    }
    const IniFile ini(path);
    auto text = [&](const QString &key) { return ini.readString(Section, key).trimmed(); };
    if (!text(u"Address"_qs).isEmpty()) s.address = text(u"Address"_qs);
    if (!text(u"Ports"_qs).isEmpty() && !parsePorts(text(u"Ports"_qs), s.ports)) {
        *error = QStringLiteral("Ports must be three port numbers separated by commas");
        return false;
    }
    if (!text(u"Store"_qs).isEmpty()) s.storePath = text(u"Store"_qs);
    if (!text(u"ServerGUID"_qs).isEmpty()) s.serverGUID = text(u"ServerGUID"_qs);
    if (!text(u"Transport"_qs).isEmpty()) s.transport = text(u"Transport"_qs);
    if (!text(u"Certificate"_qs).isEmpty()) s.certificatePath = text(u"Certificate"_qs);
    if (!text(u"Key"_qs).isEmpty()) s.keyPath = text(u"Key"_qs);
    for (const NumberOption &o : numberOptions()) {
        const QString v = text(o.key);
        if (!v.isEmpty() && !parseNumber(v, o.lowest, o.highest, s.*o.field)) {
            *error = QStringLiteral("%1 must be a number from %2 to %3")
                         .arg(o.key)
                         .arg(o.lowest)
                         .arg(o.highest);
            return false;
        }
    }
    return true;
}

} // namespace

QString HubSettings::defaultStorePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("wendrilhub/hub.db"));
}

// Beside an SQLite store; beside the default store for a PostgreSQL one.
static QDir storeFolder(const QString &storePath)
{
    const bool file =
        !storePath.startsWith(u"postgresql://") && !storePath.startsWith(u"postgres://");
    return QFileInfo(file ? storePath : HubSettings::defaultStorePath()).dir();
}

QString HubSettings::certificateFile() const
{
    return certificatePath.isEmpty()
               ? storeFolder(storePath).filePath(QStringLiteral("hub-certificate.pem"))
               : certificatePath;
}

QString HubSettings::keyFile() const
{
    return keyPath.isEmpty() ? storeFolder(storePath).filePath(QStringLiteral("hub-key.pem"))
                             : keyPath;
}

bool parseHubArguments(const QStringList &arguments, HubSettings &s, QStringList *leftover,
                       QString *error)
{
    if (s.serverGUID.isEmpty()) s.serverGUID = Wire::DefaultServerGUID;
    // The configuration file first, so the command line wins.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"--config" && !applyConfigFile(arguments[i + 1], s, error))
            return false;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(u"--")) {
            if (leftover) leftover->append(a);
            continue;
        }
        if (leftover && !leftover->isEmpty()) {
            // Options after the admin subcommand belong to it.
            leftover->append(a);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            *error = a + QStringLiteral(" needs a value");
            return false;
        }
        const QString v = arguments[++i];
        if (a == u"--config") {
            continue;
        } else if (a == u"--address") {
            s.address = v;
        } else if (a == u"--ports") {
            if (!parsePorts(v, s.ports)) {
                *error = QStringLiteral("--ports needs three port numbers separated by commas");
                return false;
            }
        } else if (a == u"--store") {
            s.storePath = v;
        } else if (a == u"--guid") {
            s.serverGUID = v;
        } else if (a == u"--transport") {
            s.transport = v;
        } else if (a == u"--certificate") {
            s.certificatePath = v;
        } else if (a == u"--key") {
            s.keyPath = v;
        } else if (a == u"--install-ini") {
            s.installIni = v;
        } else if (a == u"--ready-file") {
            s.readyFile = v;
        } else {
            bool known = false;
            for (const NumberOption &o : numberOptions()) {
                if (a != o.option) continue;
                known = true;
                if (!parseNumber(v, o.lowest, o.highest, s.*o.field)) {
                    *error = QStringLiteral("%1 needs a number from %2 to %3")
                                 .arg(a)
                                 .arg(o.lowest)
                                 .arg(o.highest);
                    return false;
                }
            }
            if (!known) {
                *error = QStringLiteral("unknown option ") + a;
                return false;
            }
        }
    }
    if (s.transport != u"tls" && s.transport != u"plain") {
        *error = QStringLiteral("the transport is tls or plain");
        return false;
    }
    return true;
}

QString hubUsage()
{
    return QStringLiteral(
        "Usage:\n"
        "  wendrilhub [options]              serve the remote procedures\n"
        "  wendrilhub [--store PATH] admin COMMAND ...\n"
        "\n"
        "Options (also keys of section [Hub] in the --config file):\n"
        "  --config FILE            INI file with a [Hub] section\n"
        "  --address ADDR           listening address (Address), default 127.0.0.1\n"
        "  --ports P1,P2,P3         ports of dspClient1..3 (Ports), default 2112,2113,2114;\n"
        "                           0 picks a free port\n"
        "  --store PATH|URL         the SQLite store (Store), created on first use, or a\n"
        "                           postgresql://USER:PASSWORD@HOST:PORT/DBNAME string\n"
        "  --guid GUID              the server GUID clients must send (ServerGUID)\n"
        "  --request-timeout MS     time for a request to arrive (RequestTimeout), 5000\n"
        "  --login-window S         window for counting failed logins (LoginWindow), 60\n"
        "  --login-failures N       failed logins per window from one address for one login\n"
        "                           before refusing (LoginFailures), 5\n"
        "  --login-address-failures N  failed logins per window from one address before\n"
        "                           refusing (LoginAddressFailures), 20\n"
        "  --session-hours H        lifetime of a school session (SessionHours), 24\n"
        "  --threads N              procedure workers (Threads), 2\n"
        "  --password-threads N     password-checking workers (PasswordThreads), 1\n"
        "  --password-queue N       password checks that may wait; more are refused as busy\n"
        "                           (PasswordQueue), 8\n"
        "  --max-connections N      open connections at most (MaxConnections), 512\n"
        "  --max-per-address N      open connections of one client address (MaxPerAddress), 64\n"
        "  --transport tls|plain    TLS (default) or plain TCP, on loopback only (Transport)\n"
        "  --certificate FILE       PEM certificate (Certificate), default hub-certificate.pem\n"
        "                           beside the store; made on first start when missing\n"
        "  --key FILE               PEM private key (Key), default hub-key.pem beside the store\n"
        "  --install-ini PATH       once listening, write [Server] of this Install.ini\n"
        "  --ready-file PATH        once listening, write \"address port1 port2 port3\"\n"
        "\n"
        "Admin commands:\n"
        "  add-school --name NAME --area AREAID --city CITY [--phone TEXT] [--address TEXT]\n"
        "             [--url URL] [--logo FILE]   (a logo of at most 1 MiB)\n"
        "  add-user --login ID --school NAME   (password of at least 12 characters read from\n"
        "                                       standard input)\n"
        "  certificate [--install-ini PATH]    make the TLS key and certificate when missing,\n"
        "                                       print the fingerprint, write it to Install.ini\n"
        "  set-url NAME ADDRESS                (WebSchoolURL, StudyGameURL, VideoTeachURL,\n"
        "                                       SoftUpdateURL, SchoolIDRegisterURL, ...)\n"
        "  set-version TEXT                    (the newest version, such as V9.25)\n"
        "  list-schools\n"
        "  audit-log [--limit N]               the newest N lines of the log of logins and\n"
        "                                       deletions (100)\n"
        "  init-demo                           (first use only: a demo school and user with a\n"
        "                                       random password shown once, web addresses)\n");
}
