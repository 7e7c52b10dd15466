#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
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
            connect(s, &QLocalSocket::readyRead, this, [this, s] { take(s); });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    m_server->listen(socketPath());
    return true;
}

void SingleInstance::take(QLocalSocket *socket)
{
    if (!socket->canReadLine()) return; // the rest of the command follows
    const QByteArray command = socket->readLine().trimmed();
    // The sender is answered and let go first; what the command asks for (a question, a
    // window) happens afterwards from the event loop, never inside this socket's handler,
    // which a nested dialog's loop could otherwise outlive the socket under.
    socket->write(Acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    if (command == "quit")
        QMetaObject::invokeMethod(this, &SingleInstance::quitRequested, Qt::QueuedConnection);
    else if (command == "show")
        QMetaObject::invokeMethod(this, &SingleInstance::showRequested, Qt::QueuedConnection);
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
    // The running copy answers before it acts on the command.
    QElapsedTimer waited;
    waited.start();
    while (socket.bytesToWrite() > 0 && waited.elapsed() < AnswerWait &&
           socket.state() == QLocalSocket::ConnectedState)
        socket.waitForBytesWritten(int(AnswerWait - waited.elapsed()));
    while (!socket.canReadLine() && waited.elapsed() < AnswerWait &&
           socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(int(AnswerWait - waited.elapsed()));
    const bool answered = socket.canReadLine() && socket.readLine() == Acknowledgement;
    socket.disconnectFromServer();
    return answered;
}
