#include "LeanTls.h"

#include "wire/Wire.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t MaxTickets = 256; // per port; the oldest go first

} // namespace

LeanTls::LeanTls(const QByteArray &pin) : m_pin(pin)
{
    m_context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(m_context, TLS1_3_VERSION);
    SSL_CTX_set_verify(m_context, SSL_VERIFY_NONE, nullptr); // trusted by its pin alone
    SSL_CTX_set_session_cache_mode(m_context,
                                   SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(m_context, &LeanTls::keepTicket);
    SSL_CTX_set_app_data(m_context, this);
}

LeanTls::~LeanTls()
{
    for (auto &tickets : m_tickets)
        for (SSL_SESSION *s : tickets)
            SSL_SESSION_free(s);
    SSL_CTX_free(m_context);
}

int LeanTls::keepTicket(SSL *ssl, SSL_SESSION *session)
{
    auto *self = static_cast<LeanTls *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const auto port = quint16(reinterpret_cast<quintptr>(SSL_get_app_data(ssl)));
    QMutexLocker lock(&self->m_lock);
    auto &tickets = self->m_tickets[port];
    tickets.push_back(session);
    if (tickets.size() > MaxTickets) {
        SSL_SESSION_free(tickets.front());
        tickets.pop_front();
    }
    return 1; // the session is ours now
}

SSL_SESSION *LeanTls::takeTicket(quint16 port)
{
    QMutexLocker lock(&m_lock);
    auto &tickets = m_tickets[port];
    if (tickets.empty()) return nullptr;
    SSL_SESSION *newest = tickets.back();
    tickets.pop_back();
    return newest;
}

std::optional<QByteArray> LeanTls::exchange(quint16 port, const QByteArray &frame, QString *error)
{
    auto fail = [error](const char *why) -> std::optional<QByteArray> {
        if (error) *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("no socket");
    struct Closer
    {
        int fd;
        SSL *ssl = nullptr;
        ~Closer()
        {
            if (ssl) {
                // Closed as if shut down, or OpenSSL would mark the newest ticket unusable.
                SSL_set_shutdown(ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
                SSL_free(ssl);
            }
            ::close(fd);
        }
    } closer{fd};
    const timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return fail("cannot connect");
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    SSL *ssl = closer.ssl = SSL_new(m_context);
    SSL_set_fd(ssl, fd);
    SSL_set_app_data(ssl, reinterpret_cast<void *>(quintptr(port)));
    if (SSL_SESSION *ticket = takeTicket(port)) {
        SSL_set_session(ssl, ticket);
        SSL_SESSION_free(ticket);
    }
    if (SSL_connect(ssl) != 1) return fail("handshake failed");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    const X509 *peer = SSL_get0_peer_certificate(ssl);
    if (!peer || !X509_digest(peer, EVP_sha256(), digest, &digestSize) ||
        QByteArray(reinterpret_cast<const char *>(digest), int(digestSize)) != m_pin)
        return fail("certificate does not match its pin");

    size_t written = 0;
    if (SSL_write_ex(ssl, frame.constData(), size_t(frame.size()), &written) != 1)
        return fail("sending failed");
    Wire::FrameReader reader;
    char buffer[16384];
    while (reader.status() == Wire::FrameReader::Status::Incomplete) {
        size_t got = 0;
        const size_t want = size_t(qMin<qsizetype>(reader.missing(), qsizetype(sizeof buffer)));
        if (SSL_read_ex(ssl, buffer, want, &got) != 1) return fail("connection closed");
        reader.append(QByteArrayView(buffer, qsizetype(got)));
    }
    if (reader.failed()) return fail("malformed reply frame");
    return reader.payload();
}
