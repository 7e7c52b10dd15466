#pragma once

#include "wire/Wire.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QDeadlineTimer;
class QSslSocket;

// A connection to the application server: where it is, which remote module it addresses,
// how it is secured, and the time-outs. Over TLS the server's certificate must have the
// pinned SHA-256 fingerprint; plain TCP is used only when asked and only to a loopback address.
// Each remote call makes its own and frees it afterwards; the one held by the remote-call module
// only serves as the template.
class TSocketConnection
{
public:
    TSocketConnection();
    ~TSocketConnection();
    TSocketConnection(const TSocketConnection &) = delete;
    TSocketConnection &operator=(const TSocketConnection &) = delete;

    QString Address;
    qint32 Port = 0;
    QString ServerName;
    QString ServerGUID;
    QString Session;           // the school session token, sent with each request when set
    QString LearnerKey;        // the learner key, sent with the next request when set
    QString CertificatePin;    // SHA-256 of the server certificate, hex
    bool Plain = false;        // plain TCP (loopback only) instead of TLS
    int ConnectTimeout = 3000; // ms
    int ReplyTimeout = 5000;   // ms
    // When set and true, a wait under way gives up within about AbortSliceMs (the caller is
    // leaving and will not use the answer).
    const std::atomic<bool> *Abort = nullptr;
    static constexpr int AbortSliceMs = 25;

    void copySettingsFrom(const TSocketConnection &other);

    // True connects (within ConnectTimeout), false disconnects. False when connecting failed,
    // also when the server's certificate does not match the pin or nothing is pinned.
    bool setConnected(bool connected);
    bool connected() const;
    // True when the open TLS connection resumed an earlier session (no full handshake).
    bool resumedSession() const;

    // Sends one request on the open connection and waits up to ReplyTimeout for the reply.
    std::optional<Wire::Reply> call(const QString &provider, const QString &mode,
                                    const QString &commandText, QString *error);

private:
    // Runs wait(ms) in short slices until it succeeds, the deadline passes, the socket fails
    // or Abort is set.
    template <class Wait> bool waitSliced(const QDeadlineTimer &deadline, Wait wait);
    bool aborted() const { return Abort && Abort->load(); }

    std::unique_ptr<QSslSocket> m_socket;
    QString m_endpoint; // address, port and pin: whose session ticket to use
};
