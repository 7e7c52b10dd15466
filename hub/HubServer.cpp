#include "HubServer.h"

#include "HubStore.h"
#include "Procedures.h"
#include "school/Wire.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 SocketBufferSize = 256 * 1024;

// Each worker thread keeps one connection to the store.
HubStore *threadStore(const QString &path, QString *error)
{
    thread_local std::unique_ptr<HubStore> store;
    thread_local QString storePath;
    if (!store || storePath != path) {
        auto fresh = std::make_unique<HubStore>();
        if (!fresh->open(path, error)) return nullptr;
        store = std::move(fresh);
        storePath = path;
    }
    return store.get();
}

Wire::Reply answer(const QByteArray &payload, const HubSettings &settings)
{
    QString why;
    const auto request = Wire::decodeRequest(payload, &why);
    if (!request) return Wire::Reply::failure(QStringLiteral("malformed request: ") + why);
    if (request->server != Wire::ServerName)
        return Wire::Reply::failure(QStringLiteral("no such server"));
    if (request->guid.compare(settings.serverGUID, Qt::CaseInsensitive) != 0)
        return Wire::Reply::failure(QStringLiteral("server GUID does not match"));
    static const QStringList providers{QStringLiteral("dspClient1"), QStringLiteral("dspClient2"),
                                       QStringLiteral("dspClient3")};
    if (!providers.contains(request->provider))
        return Wire::Reply::failure(QStringLiteral("no such provider"));
    if (request->mode != Wire::ModeOpen && request->mode != Wire::ModeExecute)
        return Wire::Reply::failure(QStringLiteral("mode must be open or execute"));
    HubStore *store = threadStore(settings.storePath, &why);
    if (!store) return Wire::Reply::failure(QStringLiteral("store unavailable"));
    const TLoginPolicy policy{settings.loginWindowSeconds, settings.loginMaxFailures,
                              settings.sessionHours};
    return Procedures::execute(*store, policy, *request);
}

} // namespace

struct HubServer::Connection
{
    QTcpSocket *socket = nullptr;
    QTimer *deadline = nullptr;
    Wire::FrameReader reader;
    bool dispatched = false;
};

HubServer::HubServer(const HubSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    m_pool.setMaxThreadCount(m_settings.threads);
    m_pool.setExpiryTimeout(-1);
}

HubServer::~HubServer()
{
    for (QTcpServer *s : std::as_const(m_servers))
        s->close();
    m_pool.waitForDone();
    const auto ids = m_connections.keys();
    for (quint64 id : ids)
        drop(id);
}

bool HubServer::listen(QString *error)
{
    const QHostAddress address(m_settings.address);
    if (address.isNull()) {
        *error = QStringLiteral("not an IP address: ") + m_settings.address;
        return false;
    }
    for (quint16 port : std::as_const(m_settings.ports)) {
        auto *server = new QTcpServer(this);
        if (!server->listen(address, port)) {
            *error = QStringLiteral("cannot listen on %1 port %2: %3")
                         .arg(m_settings.address)
                         .arg(port)
                         .arg(server->errorString());
            return false;
        }
        server->setMaxPendingConnections(256);
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
        m_servers.append(server);
    }
    return true;
}

QList<quint16> HubServer::ports() const
{
    QList<quint16> out;
    for (const QTcpServer *s : m_servers)
        out.append(s->serverPort());
    return out;
}

void HubServer::accept(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (m_connections.size() >= m_settings.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const quint64 id = m_nextId++;
        auto *c = new Connection;
        c->socket = socket;
        c->deadline = new QTimer(socket);
        c->deadline->setSingleShot(true);
        socket->setReadBufferSize(SocketBufferSize);
        m_connections.insert(id, c);

        connect(c->deadline, &QTimer::timeout, this, [this, id] { drop(id); });
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readRequest(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id] {
            auto *conn = m_connections.value(id);
            // A peer that closes after its request still gets the reply written if it can.
            if (conn && !conn->dispatched) drop(id);
        });
        c->deadline->start(m_settings.requestTimeoutMs);
        readRequest(id);
    }
}

void HubServer::readRequest(quint64 id)
{
    Connection *c = m_connections.value(id);
    if (!c || c->dispatched) return;
    while (c->reader.status() == Wire::FrameReader::Status::Incomplete &&
           c->socket->bytesAvailable() > 0)
        c->reader.append(c->socket->read(qMin(c->reader.missing(), c->socket->bytesAvailable())));
    switch (c->reader.status()) {
    case Wire::FrameReader::Status::Incomplete:
        return;
    case Wire::FrameReader::Status::TooLarge:
        c->dispatched = true;
        sendReply(id, Wire::encodeReply(Wire::Reply::failure(QStringLiteral("frame too large"))));
        return;
    case Wire::FrameReader::Status::Empty:
        c->dispatched = true;
        sendReply(id, Wire::encodeReply(Wire::Reply::failure(QStringLiteral("empty frame"))));
        return;
    case Wire::FrameReader::Status::Complete:
        dispatch(id);
        return;
    }
}

void HubServer::dispatch(quint64 id)
{
    Connection *c = m_connections.value(id);
    c->dispatched = true;
    c->deadline->stop();
    const QByteArray payload = c->reader.payload();
    m_pool.start([this, id, payload, settings = m_settings] {
        const QByteArray frame = Wire::encodeReply(answer(payload, settings));
        QMetaObject::invokeMethod(
            this, [this, id, frame] { sendReply(id, frame); }, Qt::QueuedConnection);
    });
}

void HubServer::sendReply(quint64 id, const QByteArray &frame)
{
    Connection *c = m_connections.value(id);
    if (!c) return;
    if (c->socket->state() != QAbstractSocket::ConnectedState) {
        drop(id);
        return;
    }
    // The peer has as long to take the reply as it had to send its request.
    c->deadline->start(m_settings.requestTimeoutMs);
    c->socket->write(frame);
    c->socket->disconnectFromHost();
}

void HubServer::drop(quint64 id)
{
    Connection *c = m_connections.take(id);
    if (!c) return;
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
}
