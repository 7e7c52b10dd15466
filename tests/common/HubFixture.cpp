#include "HubFixture.h"

#include "Certificate.h"
#include "HubSql.h"
#include "base/IniFile.h"
#include "school/Remote.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrl>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <atomic>

#include <sys/resource.h>

namespace {

QString clusterString()
{
    return qEnvironmentVariable("WENDRIL_HUB_TEST_PG");
}

// The cluster's connection string with another database.
QString withDatabase(const QString &cluster, const QString &database)
{
    QUrl url(cluster);
    url.setPath(u'/' + database);
    return url.toString();
}

bool onCluster(const QString &statement)
{
    HubSql sql;
    return sql.open(clusterString(), nullptr) && sql.runScript(statement);
}

} // namespace

HubFixture::HubFixture()
{
    m_store = m_dir.filePath(QStringLiteral("hub.db"));
    if (clusterString().isEmpty()) return;
    static std::atomic<int> made{0};
    const QString name =
        QStringLiteral("wendril_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (!onCluster(QStringLiteral("CREATE DATABASE ") + name))
        qFatal("cannot create a PostgreSQL database");
    m_database = name;
    m_store = withDatabase(clusterString(), name);
}

HubFixture::~HubFixture()
{
    stop();
    if (!m_database.isEmpty())
        onCluster(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_database));
}

QList<QVariantList> HubFixture::storeRows(const QString &sql, const QVariantList &params) const
{
    HubSql store;
    Query q;
    if (!store.open(m_store, nullptr) || !store.run(q, sql, params, true)) return {{u"failed"_qs}};
    QList<QVariantList> out;
    for (q.first(); !q.eof(); q.next()) {
        QVariantList row;
        for (int c = 0; c < q.columns().size(); ++c)
            row.append(q.value(c));
        out.append(row);
    }
    return out;
}

int HubFixture::storeCount(const QString &sql, const QVariantList &params) const
{
    HubSql store;
    Query q;
    if (!store.open(m_store, nullptr) || !store.run(q, sql, params, true) || q.recordCount() != 1 ||
        q.columns().size() != 1)
        return -1;
    q.first();
    return q.value(0).toInt();
}

QString HubFixture::program()
{
    return QDir(QStringLiteral(WENDRIL_BIN_DIR)).filePath(u"wendrilhub"_qs);
}

quint16 HubFixture::closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

bool HubFixture::start(const QStringList &options)
{
    stop();
    m_plain = options.join(u' ').contains(u"--transport plain"_qs);
    const QString ready = m_dir.filePath(u"ready"_qs);
    QFile::remove(ready);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int limit = m_descriptorLimit;
    m_process.setChildProcessModifier([limit] {
        if (limit <= 0) return;
        const rlimit l{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_NOFILE, &l);
    });
    m_process.start(program(),
                    QStringList{u"--store"_qs, storePath(), u"--ports"_qs, u"0,0,0"_qs,
                                u"--ready-file"_qs, ready, u"--certificate"_qs, certificatePath(),
                                u"--key"_qs, keyPath()} +
                        options);
    if (!m_process.waitForStarted(10000)) return false;
    const QDeadlineTimer deadline(15000);
    while (!QFile::exists(ready)) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) return false;
        QThread::msleep(20);
    }
    QFile f(ready);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
    m_ports.clear();
    for (qsizetype i = 1; i < parts.size(); ++i)
        m_ports.append(static_cast<quint16>(parts[i].toUInt()));
    return m_ports.size() == 3;
}

bool HubFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning) return true;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

int HubFixture::admin(const QStringList &arguments, const QByteArray &input, QString *output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program(), QStringList{u"--store"_qs, storePath(), u"admin"_qs} + arguments);
    if (!p.waitForStarted(10000)) return -1;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) return -1;
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool HubFixture::writeInstall(const QString &folder, quint16 port) const
{
    IniFile ini(QDir(folder).filePath(u"Install.ini"_qs));
    bool ok = ini.writeString(ServerSection, u"Address"_qs, u"127.0.0.1"_qs) &&
              ini.writeString(ServerSection, u"Transport"_qs, m_plain ? u"plain"_qs : u"tls"_qs) &&
              ini.writeString(ServerSection, u"CertificateSHA256"_qs,
                              m_plain ? QString() : Certificate::fingerprint(certificatePath()));
    for (int i = 0; i < m_ports.size(); ++i)
        ok = ok && ini.writeInteger(ServerSection, QStringLiteral("Port%1").arg(i + 1),
                                    port ? port : m_ports[i]);
    return ok;
}

bool HubFixture::useFrom(const QString &folder) const
{
    if (!writeInstall(folder)) return false;
    ChooseServer(IniFile(QDir(folder).filePath(u"Install.ini"_qs)));
    return true;
}
