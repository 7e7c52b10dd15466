#pragma once

#include <memory>

class QSslContext;
class QSslSocket;

// One OpenSSL context shared by many QSslSocket connections of one thread (the server's). Making a
// context costs about as much as the handshake itself with OpenSSL 3, and a session can be resumed
// only within the context that made it. Qt offers the sharing below its public API only.
class TlsContext
{
public:
    TlsContext();
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    // Before the socket starts its handshake: the socket uses the shared context, if any.
    void lend(QSslSocket *socket) const;
    // Once the socket has started its handshake: its context is shared from now on.
    void keep(QSslSocket *socket);

    // True when the socket's handshake resumed an earlier session.
    static bool resumed(const QSslSocket *socket);

private:
    std::shared_ptr<QSslContext> m_context;
};
