#pragma once

#include "Wire.h"

#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;

// A connection to the application server: where it is, which remote module it addresses,
// and the time-outs. Each remote call makes its own and frees it afterwards; the one held
// by the remote-call module only serves as the template.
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
    int ConnectTimeout = 3000; // ms
    int ReplyTimeout = 5000;   // ms

    void copySettingsFrom(const TSocketConnection &other);

    // True connects (within ConnectTimeout), false disconnects. False when connecting failed.
    bool setConnected(bool connected);
    bool connected() const;

    // Sends one request on the open connection and waits up to ReplyTimeout for the reply.
    std::optional<Wire::Reply> call(const QString &provider, const QString &mode,
                                    const QString &commandText, QString *error);

private:
    std::unique_ptr<QTcpSocket> m_socket;
};
