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
    int requestTimeoutMs = 5000; // a request must arrive, and its reply be taken, within this
    int loginWindowSeconds = 60; // failed logins of one ID counted over this window
    int loginMaxFailures = 5;    // refused without checking once this many failed in the window
    int sessionHours = 24;       // lifetime of a school session
    int threads = 2;             // workers running the procedures
    int maxConnections = 512;    // connections beyond this are closed at once
    QString installIni;          // when set, [Server] of this Install.ini points at this server
    QString readyFile;           // when set, written once listening: address and ports

    static QString defaultStorePath();
};

// Reads the options shared by serving and the admin command. leftover gets the positional
// arguments. False with a message on a bad option or value.
bool parseHubArguments(const QStringList &arguments, HubSettings &settings, QStringList *leftover,
                       QString *error);

QString hubUsage();
