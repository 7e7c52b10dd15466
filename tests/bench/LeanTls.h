#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

struct ssl_ctx_st;
struct ssl_st;
struct ssl_session_st;

// A load generator's TLS client: OpenSSL directly, one context for the whole program, and each
// connection resuming a session with a ticket the server issued to an earlier connection (each
// ticket used once). It costs the callers a fraction of what the trainer's client costs, so that
// the server's own capacity shows on a machine the callers share with it.
class LeanTls
{
public:
    explicit LeanTls(const QByteArray &pin); // SHA-256 of the server's certificate (32 bytes)
    ~LeanTls();
    LeanTls(const LeanTls &) = delete;
    LeanTls &operator=(const LeanTls &) = delete;

    // Sends one whole frame on a connection of its own to 127.0.0.1:port; the reply's payload.
    std::optional<QByteArray> exchange(quint16 port, const QByteArray &frame, QString *error);

private:
    static int keepTicket(ssl_st *ssl, ssl_session_st *session);
    ssl_session_st *takeTicket(quint16 port);

    ssl_ctx_st *m_context = nullptr;
    QByteArray m_pin;
    QMutex m_lock;
    QHash<quint16, std::deque<ssl_session_st *>> m_tickets;
};
