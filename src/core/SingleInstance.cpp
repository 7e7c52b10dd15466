#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    if (m_server) m_server->close();
    if (m_lock) m_lock->unlock();
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    return QDir::tempPath();
}

QString SingleInstance::socketPath()
{
    return QDir(runtimeFolder()).filePath(GuardName + QStringLiteral(".sock"));
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(
        QDir(runtimeFolder()).filePath(GuardName + QStringLiteral(".lock")));
    // Only a dead owner makes a lock stale, never its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                const QByteArray command = s->readAll().trimmed();
                if (command == "quit")
                    Q_EMIT quitRequested();
                else if (command == "show")
                    Q_EMIT showRequested();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    m_server->listen(socketPath());
    return true;
}

bool SingleInstance::sendQuit()
{
    return send("quit");
}

bool SingleInstance::sendShow()
{
    return send("show");
}

bool SingleInstance::send(const QByteArray &command)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000)) return false;
    socket.write(command + '\n');
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}
