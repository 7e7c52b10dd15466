#pragma once

#include "HubSettings.h"
#include "wire/TlsContext.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QThreadPool>

#include <functional>
#include <list>
#include <map>

class QSslSocket;
class QTcpServer;
class QTimer;

// Listens on the three ports and answers one request per connection, over TLS unless plain
// TCP on loopback was asked for. Sockets live on this object's thread; the procedures run on a
// pool of workers, password checks on a small pool of their own with a bounded queue, each
// worker with its own store connection. A request must arrive within the request time-out,
// or the connection is closed. Connections are limited overall and per client address; when
// full, the oldest connection still waiting for its request makes room.
class HubServer : public QObject
{
    Q_OBJECT
public:
    explicit HubServer(const HubSettings &settings, QObject *parent = nullptr);
    ~HubServer() override;

    // Loads (or on first start makes) the certificate for TLS, then listens.
    bool listen(QString *error);
    // The ports actually listened on, in provider order.
    QList<quint16> ports() const;

private:
    struct Connection;

    void accept(QTcpServer *server);
    void backOff(QTcpServer *server);
    bool makeRoom(const QString &address);
    void readRequest(quint64 id);
    void dispatch(quint64 id);
    void sendReply(quint64 id, const QByteArray &frame);
    void drop(quint64 id);
    void queuePasswordCheck(quint64 id, const QString &address, std::function<void()> run);
    void startPasswordChecks();

    HubSettings m_settings;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslConfiguration m_tls;
    TlsContext m_tlsContext;
    QList<QTcpServer *> m_servers;
    std::map<quint64, Connection *> m_connections; // oldest first
    QHash<QString, int> m_perAddress;
    quint64 m_nextId = 1;
    QThreadPool m_pool;
    QThreadPool m_passwordPool;
    // Password checks waiting, at most one per address; the address that asked fewest lately
    // goes first, and when the places are full, the one of the address that asked most makes
    // room for an address that asked fewer.
    struct PasswordCheck
    {
        quint64 id;
        QString address;
        std::function<void()> run;
    };
    std::list<PasswordCheck> m_passwordWaiting;
    int m_passwordRunning = 0;
    struct Asked
    {
        double score = 0;
        qint64 at = 0;
    };
    QHash<QString, Asked> m_passwordAsked;
    double passwordRate(const QString &address, bool count = false);
};
