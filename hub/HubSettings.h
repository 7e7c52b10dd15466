#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How wendrilhub runs. Defaults, then the [Hub] section of a configuration file (--config),
// then the command line.
struct HubSettings
{
    QString address = QStringLiteral("127.0.0.1");
    QList<quint16> ports{2112, 2113, 2114}; // 0: any free port
    QString storePath = defaultStorePath();
    QString serverGUID;
    int requestTimeoutMs = 5000;   // a request must arrive, and its reply be taken, within this
    int loginWindowSeconds = 60;   // failed logins of one ID counted over this window
    int loginMaxFailures = 5;      // per client address and login ID in the window, then refused
    int loginAddressFailures = 20; // per client address in the window, then refused
    int sessionHours = 24;         // lifetime of a school session
    int threads = 2;               // workers running the procedures
    int passwordThreads = 1;       // workers checking passwords, apart from the others
    int passwordQueue = 8;         // password checks waiting beyond those; more are "busy" at once
    int maxConnections = 512;      // open connections; the oldest idle one makes room
    int maxPerAddress = 64;        // open connections of one client address, likewise
    QString transport = QStringLiteral("tls"); // "tls", or "plain" (loopback addresses only)
    QString certificatePath; // PEM files of the deployment; default beside the store
    QString keyPath;
    QString installIni; // when set, [Server] of this Install.ini points at this server
    QString readyFile;  // when set, written once listening: address and ports

    static QString defaultStorePath();
    bool plain() const { return transport == u"plain"; }
    QString certificateFile() const;
    QString keyFile() const;
};

// Reads the options shared by serving and the admin command. leftover gets the positional
// arguments. False with a message on a bad option or value.
bool parseHubArguments(const QStringList &arguments, HubSettings &settings, QStringList *leftover,
                       QString *error);

QString hubUsage();
