#include "HubFixture.h"

#include "Certificate.h"
#include "core/IniFile.h"
#include "school/Remote.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/resource.h>

HubFixture::HubFixture() = default;

HubFixture::~HubFixture()
{
    stop();
}

QString HubFixture::program()
{
    return QDir(QStringLiteral(WENDRIL_BIN_DIR)).filePath(u"wendrilhub"_qs);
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
    m_process.start(program(), QStringList{u"--store"_qs, storePath(), u"--ports"_qs, u"0,0,0"_qs,
                                           u"--ready-file"_qs, ready} +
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

void HubFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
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

bool HubFixture::writeInstall(const QString &folder) const
{
    IniFile ini(QDir(folder).filePath(u"Install.ini"_qs));
    bool ok = ini.writeString(ServerSection, u"Address"_qs, u"127.0.0.1"_qs) &&
              ini.writeString(ServerSection, u"Transport"_qs, m_plain ? u"plain"_qs : u"tls"_qs) &&
              ini.writeString(ServerSection, u"CertificateSHA256"_qs,
                              m_plain ? QString() : Certificate::fingerprint(certificatePath()));
    for (int i = 0; i < m_ports.size(); ++i)
        ok = ok && ini.writeInteger(ServerSection, QStringLiteral("Port%1").arg(i + 1), m_ports[i]);
    return ok;
}

bool HubFixture::useFrom(const QString &folder) const
{
    if (!writeInstall(folder)) return false;
    ChooseServer(IniFile(QDir(folder).filePath(u"Install.ini"_qs)));
    return true;
}
