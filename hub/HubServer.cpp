#include "HubServer.h"

#include "Certificate.h"
#include "HubStore.h"
#include "Procedures.h"
#include "wire/Wire.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThreadStorage>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Bytes a connection may have buffered before the server reads them.
constexpr qint64 SocketBufferSize = 64 * 1024;
constexpr int AcceptBackOffMs = 100;

// Each worker thread keeps one connection to the store (a worker serves one server, so one
// store). It is closed as its thread finishes, while the server still waits for that thread:
// a thread_local would be destroyed only after that wait, racing the end of the program (and
// the database driver going with it).
QThreadStorage<HubStore *> threadStores;

HubStore &threadStore()
{
    if (!threadStores.hasLocalData()) threadStores.setLocalData(new HubStore);
    return *threadStores.localData();
}

// Checks the envelope of a request; the reason when it is refused.
QString refusal(const Wire::Request &request, const HubSettings &settings)
{
    if (request.server != Wire::ServerName) return QStringLiteral("no such server");
    if (request.guid.compare(settings.serverGUID, Qt::CaseInsensitive) != 0)
        return QStringLiteral("server GUID does not match");
    static const QStringList providers{QStringLiteral("dspClient1"), QStringLiteral("dspClient2"),
                                       QStringLiteral("dspClient3")};
    if (!providers.contains(request.provider)) return QStringLiteral("no such provider");
    if (request.mode != Wire::ModeOpen && request.mode != Wire::ModeExecute)
        return QStringLiteral("mode must be open or execute");
    return {};
}

// A call on which any statement failed is answered as a store failure, whatever the procedure
// made of it (a failed look-up is no "not found"). A call whose very first statement met a
// connection lost earlier (the database restarted) ran nothing: it runs once more on a
// reopened connection.
Wire::Reply answer(const Wire::Request &request, const QString &address,
                   const HubSettings &settings)
{
    HubStore &store = threadStore();
    const TLoginPolicy policy{settings.loginWindowSeconds, settings.loginMaxFailures,
                              settings.loginAddressFailures, settings.sessionHours};
    HubSql &sql = store.sql();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!store.available(settings.storePath))
            return Wire::Reply::failure(Wire::StoreUnavailable);
        sql.startCall();
        Wire::Reply reply = Procedures::execute(store, policy, request, address);
        if (sql.failures() == 0) return reply;
        if (!sql.connectionLost()) return Wire::Reply::failure(Wire::StoreFailure);
        if (sql.firstFailure() > 0) break;
    }
    return Wire::Reply::failure(Wire::StoreUnavailable);
}

// Hands out a QSslSocket for every connection when serving TLS, a QTcpSocket otherwise.
class Listener : public QTcpServer
{
public:
    Listener(bool tls, QObject *parent) : QTcpServer(parent), m_tls(tls) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }

private:
    bool m_tls;
};

} // namespace

struct HubServer::Connection
{
    QTcpSocket *socket = nullptr;
    QTimer *deadline = nullptr;
    QString address;
    Wire::FrameReader reader{Procedures::largestRequest()};
    bool dispatched = false;
};

HubServer::HubServer(const HubSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    m_pool.setMaxThreadCount(m_settings.threads);
    m_pool.setExpiryTimeout(-1);
    m_passwordPool.setMaxThreadCount(m_settings.passwordThreads);
    m_passwordPool.setExpiryTimeout(-1);
}

HubServer::~HubServer()
{
    for (QTcpServer *s : std::as_const(m_servers))
        s->close();
    m_pool.waitForDone();
    m_passwordPool.waitForDone();
    while (!m_connections.empty())
        drop(m_connections.begin()->first);
}

bool HubServer::listen(QString *error)
{
    const QHostAddress address(m_settings.address);
    if (address.isNull()) {
        *error = QStringLiteral("not an IP address: ") + m_settings.address;
        return false;
    }
    if (m_settings.plain() && !address.isLoopback()) {
        *error = QStringLiteral("plain TCP is served on loopback addresses only");
        return false;
    }
    if (!m_settings.plain()) {
        if (!Certificate::ensure(m_settings.certificateFile(), m_settings.keyFile(), error))
            return false;
        const auto certs = QSslCertificate::fromPath(m_settings.certificateFile(), QSsl::Pem);
        QFile keyFile(m_settings.keyFile());
        if (certs.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the certificate or its key");
            return false;
        }
        m_certificate = certs.first();
        m_key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        if (m_key.isNull()) {
            keyFile.seek(0);
            m_key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        }
        if (m_key.isNull()) {
            *error = QStringLiteral("cannot read the private key ") + m_settings.keyFile();
            return false;
        }
        m_tls = QSslConfiguration::defaultConfiguration();
        // No peer is verified: the system's CA list would only cost each handshake time.
        m_tls.setCaCertificates({});
        m_tls.setLocalCertificate(m_certificate);
        m_tls.setPrivateKey(m_key);
        m_tls.setProtocol(QSsl::TlsV1_3OrLater);
        m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        // All connections share one OpenSSL context (m_tlsContext), so a session ticket issued
        // on one connection resumes the session on the next. The server keeps no session of
        // its own in that context: that is for clients.
        m_tls.setSslOption(QSsl::SslOptionDisableSessionSharing, true);
    }
    for (quint16 port : std::as_const(m_settings.ports)) {
        auto *server = new Listener(!m_settings.plain(), this);
        server->setListenBacklogSize(1024);
        if (!server->listen(address, port)) {
            *error = QStringLiteral("cannot listen on %1 port %2: %3")
                         .arg(m_settings.address)
                         .arg(port)
                         .arg(server->errorString());
            return false;
        }
        server->setMaxPendingConnections(256);
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
        connect(server, &QTcpServer::acceptError, this, [this, server] { backOff(server); });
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

// Out of descriptors: make room and try again a little later instead of spinning.
void HubServer::backOff(QTcpServer *server)
{
    server->pauseAccepting();
    makeRoom(QString());
    QTimer::singleShot(AcceptBackOffMs, server, [server] { server->resumeAccepting(); });
}

// Closes the oldest connection still waiting for its request, of that address when one is
// given. False when there is none.
bool HubServer::makeRoom(const QString &address)
{
    for (const auto &[id, c] : m_connections) {
        if (!c->dispatched && (address.isEmpty() || c->address == address)) {
            drop(id);
            return true;
        }
    }
    return false;
}

void HubServer::accept(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        const bool roomForAddress =
            m_perAddress.value(address) < m_settings.maxPerAddress || makeRoom(address);
        const bool room =
            roomForAddress &&
            (int(m_connections.size()) < m_settings.maxConnections || makeRoom(QString()));
        if (!room) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const quint64 id = m_nextId++;
        auto *c = new Connection;
        c->socket = socket;
        c->address = address;
        c->deadline = new QTimer(socket);
        c->deadline->setSingleShot(true);
        socket->setReadBufferSize(SocketBufferSize);
        m_connections.emplace(id, c);
        ++m_perAddress[address];

        connect(c->deadline, &QTimer::timeout, this, [this, id] { drop(id); });
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readRequest(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id] {
            auto it = m_connections.find(id);
            // A peer that closes after its request still gets the reply written if it can.
            if (it != m_connections.end() && !it->second->dispatched) drop(id);
        });
        c->deadline->start(m_settings.requestTimeoutMs);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
            tls->setSslConfiguration(m_tls);
            m_tlsContext.lend(tls);
            tls->startServerEncryption();
            m_tlsContext.keep(tls);
        }
        readRequest(id);
    }
}

void HubServer::readRequest(quint64 id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end() || it->second->dispatched) return;
    Connection *c = it->second;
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
    Connection *c = m_connections.at(id);
    c->dispatched = true;
    c->deadline->stop();
    const QByteArray payload = c->reader.payload();
    c->reader = Wire::FrameReader(0); // the request's bytes are not needed any more

    // The envelope is checked here; only well-formed calls reach a worker.
    auto refuse = [this, id](const QString &why) {
        sendReply(id, Wire::encodeReply(Wire::Reply::failure(why)));
    };
    QString why;
    auto request = Wire::decodeRequest(payload, &why);
    if (!request) return refuse(QStringLiteral("malformed request: ") + why);
    why = refusal(*request, m_settings);
    if (!why.isEmpty()) return refuse(why);
    const QString procedure = Procedures::procedureOf(request->command);
    const qsizetype limit = Procedures::requestLimit(procedure);
    if (limit > 0 && payload.size() > limit) return refuse(QStringLiteral("request too large"));

    // The settings never change after start, and the pools are done before the server goes.
    const bool password = Procedures::checksPassword(procedure);
    auto run = [this, id, password, request = std::move(*request), address = c->address] {
        const QByteArray frame = Wire::encodeReply(answer(request, address, m_settings));
        QMetaObject::invokeMethod(
            this,
            [this, id, frame, password] {
                sendReply(id, frame);
                if (!password) return;
                --m_passwordRunning;
                startPasswordChecks();
            },
            Qt::QueuedConnection);
    };
    if (!password) {
        m_pool.start(std::move(run));
        return;
    }
    queuePasswordCheck(id, c->address, std::move(run));
}

// Password checks are slow by design: a few places of their own, shared between addresses.
void HubServer::queuePasswordCheck(quint64 id, const QString &address, std::function<void()> run)
{
    const double rate = passwordRate(address, true);
    auto busy = [this](quint64 refused) {
        sendReply(refused, Wire::encodeReply(Wire::Reply::failure(Wire::ServerBusy)));
    };
    auto most = m_passwordWaiting.end();
    for (auto it = m_passwordWaiting.begin(); it != m_passwordWaiting.end(); ++it) {
        if (it->address == address) return busy(id); // one waiting per address
        if (most == m_passwordWaiting.end() ||
            passwordRate(it->address) > passwordRate(most->address))
            most = it;
    }
    const bool free = m_passwordRunning < m_settings.passwordThreads;
    if (!free && int(m_passwordWaiting.size()) >= m_settings.passwordQueue) {
        if (most == m_passwordWaiting.end() || passwordRate(most->address) <= rate)
            return busy(id);
        const quint64 evicted = most->id;
        m_passwordWaiting.erase(most);
        busy(evicted);
    }
    m_passwordWaiting.push_back({id, address, std::move(run)});
    startPasswordChecks();
}

// Password checks asked from the address, decaying by half every 10 s; count adds this one.
double HubServer::passwordRate(const QString &address, bool count)
{
    constexpr double HalfLifeMs = 10000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (count && m_passwordAsked.size() > 4096) { // forget the addresses long quiet
        for (auto it = m_passwordAsked.begin(); it != m_passwordAsked.end();) {
            if (it->score * std::exp2(double(it->at - now) / HalfLifeMs) < 0.5)
                it = m_passwordAsked.erase(it);
            else
                ++it;
        }
    }
    auto it = m_passwordAsked.find(address);
    if (it == m_passwordAsked.end()) {
        if (!count) return 0;
        it = m_passwordAsked.insert(address, {});
    }
    it->score *= std::exp2(double(it->at - now) / HalfLifeMs);
    it->at = now;
    if (count) it->score += 1;
    return it->score;
}

void HubServer::startPasswordChecks()
{
    while (m_passwordRunning < m_settings.passwordThreads && !m_passwordWaiting.empty()) {
        auto next = m_passwordWaiting.begin();
        for (auto it = next; it != m_passwordWaiting.end(); ++it) {
            if (passwordRate(it->address) < passwordRate(next->address)) next = it;
        }
        ++m_passwordRunning;
        m_passwordPool.start(std::move(next->run));
        m_passwordWaiting.erase(next);
    }
}

void HubServer::sendReply(quint64 id, const QByteArray &frame)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    Connection *c = it->second;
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
    auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    Connection *c = it->second;
    m_connections.erase(it);
    m_passwordWaiting.remove_if([id](const PasswordCheck &p) { return p.id == id; });
    auto count = m_perAddress.find(c->address);
    if (count != m_perAddress.end() && --*count <= 0) m_perAddress.erase(count);
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
}
