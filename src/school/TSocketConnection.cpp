#include "TSocketConnection.h"

#include "wire/TlsContext.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// The latest session ticket of each server this program called, so that the next call, from
// any thread, resumes that session instead of making a full handshake. Kept in memory only.
class SessionTickets
{
public:
    QByteArray get(const QString &endpoint)
    {
        QMutexLocker lock(&m_lock);
        return m_tickets.value(endpoint);
    }
    void set(const QString &endpoint, const QByteArray &ticket)
    {
        QMutexLocker lock(&m_lock);
        m_tickets.insert(endpoint, ticket);
    }

private:
    QMutex m_lock;
    QHash<QString, QByteArray> m_tickets;
};

SessionTickets &sessionTickets()
{
    static SessionTickets tickets;
    return tickets;
}

} // namespace

TSocketConnection::TSocketConnection() = default;
TSocketConnection::~TSocketConnection()
{
    setConnected(false);
}

void TSocketConnection::copySettingsFrom(const TSocketConnection &other)
{
    Address = other.Address;
    Port = other.Port;
    ServerName = other.ServerName;
    ServerGUID = other.ServerGUID;
    Session = other.Session;
    LearnerKey = other.LearnerKey;
    CertificatePin = other.CertificatePin;
    Plain = other.Plain;
    ConnectTimeout = other.ConnectTimeout;
    ReplyTimeout = other.ReplyTimeout;
}

template <class Wait> bool TSocketConnection::waitSliced(const QDeadlineTimer &deadline, Wait wait)
{
    for (;;) {
        if (aborted()) return false;
        const qint64 left = deadline.remainingTime();
        if (left == 0) return false;
        if (wait(int(left < 0 || left > AbortSliceMs ? AbortSliceMs : left))) return true;
        if (m_socket->state() == QAbstractSocket::UnconnectedState) return false; // failed
    }
}

bool TSocketConnection::setConnected(bool connected)
{
    if (!connected) {
        if (m_socket) {
            m_socket->abort();
            m_socket.reset();
        }
        return true;
    }
    if (this->connected()) return true;
    if (Port <= 0 || Port > 65535 || Address.isEmpty()) return false;
    m_socket = std::make_unique<QSslSocket>();
    if (Plain) {
        const QHostAddress host(Address);
        const bool loopback =
            host.isLoopback() || Address.compare(u"localhost", Qt::CaseInsensitive) == 0;
        if (!loopback) {
            m_socket.reset();
            return false;
        }
        m_socket->connectToHost(Address, static_cast<quint16>(Port));
        if (!waitSliced(QDeadlineTimer(ConnectTimeout),
                        [this](int ms) { return m_socket->waitForConnected(ms); })) {
            m_socket->abort();
            m_socket.reset();
            return false;
        }
        return true;
    }
    const QByteArray pin = QByteArray::fromHex(CertificatePin.trimmed().toLatin1());
    if (pin.size() != 32) {
        m_socket.reset();
        return false;
    }
    // The certificate is self-signed: it is trusted by its pinned fingerprint alone.
    static const QSslConfiguration base = [] {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates({}); // not consulted; loading them would cost every handshake
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        // The server is ours and speaks TLS 1.3; its suites alone keep each handshake's set-up
        // short.
        c.setProtocol(QSsl::TlsV1_3OrLater);
        QList<QSslCipher> suites;
        for (const char *name :
             {"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256"})
            suites.append(QSslCipher(QString::fromLatin1(name)));
        c.setCiphers(suites);
        c.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
        return c;
    }();
    QSslConfiguration tls = base;
    m_endpoint = Address + u' ' + QString::number(Port) + u' ' + QString::fromLatin1(pin.toHex());
    tls.setSessionTicket(sessionTickets().get(m_endpoint));
    m_socket->setSslConfiguration(tls);
    // Without Nagle's delay: the handshake's small writes must not wait for delayed ACKs.
    QDeadlineTimer deadline(ConnectTimeout);
    m_socket->connectToHost(Address, static_cast<quint16>(Port));
    if (!waitSliced(deadline, [this](int ms) { return m_socket->waitForConnected(ms); })) {
        m_socket->abort();
        m_socket.reset();
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->startClientEncryption();
    if (!waitSliced(deadline, [this](int ms) { return m_socket->waitForEncrypted(ms); }) ||
        m_socket->peerCertificate().digest(QCryptographicHash::Sha256) != pin) {
        sessionTickets().set(m_endpoint, {});
        m_socket->abort();
        m_socket.reset();
        return false;
    }
    return true;
}

bool TSocketConnection::resumedSession() const
{
    return connected() && !Plain && TlsContext::resumed(m_socket.get());
}

bool TSocketConnection::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

std::optional<Wire::Reply> TSocketConnection::call(const QString &provider, const QString &mode,
                                                   const QString &commandText, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<Wire::Reply> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!connected()) return fail(QStringLiteral("not connected"));

    const QByteArray frame = Wire::encodeRequest(
        {ServerName, ServerGUID, provider, mode, commandText, Session, LearnerKey});
    if (frame.size() - Wire::HeaderSize > Wire::MaxPayloadSize)
        return fail(QStringLiteral("request too large"));

    QDeadlineTimer deadline(ReplyTimeout);
    m_socket->write(frame);
    while (m_socket->bytesToWrite() > 0) {
        if (!waitSliced(deadline, [this](int ms) {
                return m_socket->waitForBytesWritten(ms) || m_socket->bytesToWrite() == 0;
            }))
            return fail(aborted() ? QStringLiteral("abandoned")
                                  : QStringLiteral("sending failed: ") + m_socket->errorString());
    }

    Wire::FrameReader reader;
    while (reader.status() == Wire::FrameReader::Status::Incomplete) {
        if (m_socket->bytesAvailable() > 0) {
            reader.append(m_socket->read(qMin(reader.missing(), m_socket->bytesAvailable())));
            continue;
        }
        if (deadline.hasExpired()) return fail(QStringLiteral("no reply in time"));
        if (!waitSliced(deadline, [this](int ms) {
                return m_socket->waitForReadyRead(ms) || m_socket->bytesAvailable() > 0;
            }) &&
            m_socket->bytesAvailable() == 0)
            return fail(aborted()               ? QStringLiteral("abandoned")
                        : deadline.hasExpired() ? QStringLiteral("no reply in time")
                                                : QStringLiteral("connection closed"));
    }
    if (reader.failed()) return fail(QStringLiteral("malformed reply frame"));
    // With TLS 1.3 the ticket for the next call arrives after the handshake, by now.
    if (!Plain) {
        const QByteArray ticket = m_socket->sslConfiguration().sessionTicket();
        if (!ticket.isEmpty()) sessionTickets().set(m_endpoint, ticket);
    }
    QString why;
    auto reply = Wire::decodeReply(reader.payload(), &why);
    if (!reply) return fail(QStringLiteral("malformed reply: ") + why);
    return reply;
}
