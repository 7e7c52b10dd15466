#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real wendrilhub on free loopback ports with a store in a temporary folder; or, when the
// environment names a PostgreSQL cluster (WENDRIL_HUB_TEST_PG, a connection string of its
// maintenance database), in a fresh database of that cluster, dropped afterwards.
class HubFixture
{
public:
    HubFixture();
    ~HubFixture();

    static QString program();
    // A loopback port nothing listens on.
    static quint16 closedPort();

    // The environment of the server started next (the caller's when never set).
    void setEnvironment(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
    }

    // Serves the store of another fixture (several servers on one store); call before start.
    void shareStoreOf(const HubFixture &other) { m_store = other.m_store; }

    // Limits the descriptors of the server started next (soft and hard); 0: unchanged.
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }

    // Starts the server with extra options; waits until it listens. False on failure. TLS
    // unless the options ask for "--transport plain"; the certificate is made in the folder.
    bool start(const QStringList &options = {});
    // True when the server ended cleanly on being asked to.
    bool stop();
    bool running() const { return m_process.state() == QProcess::Running; }

    QList<quint16> ports() const { return m_ports; }
    qint64 pid() const { return m_process.processId(); }
    bool plain() const { return m_plain; }
    QString certificatePath() const
    {
        return m_dir.filePath(QStringLiteral("hub-certificate.pem"));
    }
    QString keyPath() const { return m_dir.filePath(QStringLiteral("hub-key.pem")); }
    // The store option: an SQLite file or a PostgreSQL connection string.
    QString storePath() const { return m_store; }
    bool onPostgreSQL() const { return !m_database.isEmpty(); }
    // Runs one statement on the store ("?" placeholders); the rows, or one row "failed".
    QList<QVariantList> storeRows(const QString &sql, const QVariantList &params = {}) const;
    // The single value of a statement that yields one row of one column; -1 on failure.
    int storeCount(const QString &sql, const QVariantList &params = {}) const;
    QString folder() const { return m_dir.path(); }

    // Runs "wendrilhub --store STORE admin ARGS" with input on standard input; the exit code.
    int admin(const QStringList &arguments, const QByteArray &input = {},
              QString *output = nullptr) const;

    // Writes [Server] of an Install.ini in the folder that points at this server; with a port,
    // at that port for all three endpoints instead (a forwarder in front of this server).
    bool writeInstall(const QString &folder, quint16 port = 0) const;
    // Points the remote calls of this process at this server (ChooseServer on that file).
    bool useFrom(const QString &folder) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QList<quint16> m_ports;
    bool m_plain = false;
    int m_descriptorLimit = 0;
    QString m_store;
    QString m_database; // the PostgreSQL database made for this fixture
};
