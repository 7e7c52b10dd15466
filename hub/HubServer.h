#pragma once

#include "HubSettings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>

class QTcpServer;
class QTcpSocket;
class QTimer;

// Listens on the three ports and answers one request per connection. Sockets live on this
// object's thread; the procedures run on a pool of workers, each with its own store
// connection. A request must arrive within the request time-out, or the connection is closed.
class HubServer : public QObject
{
    Q_OBJECT
public:
    explicit HubServer(const HubSettings &settings, QObject *parent = nullptr);
    ~HubServer() override;

    bool listen(QString *error);
    // The ports actually listened on, in provider order.
    QList<quint16> ports() const;

private:
    struct Connection;

    void accept(QTcpServer *server);
    void readRequest(quint64 id);
    void dispatch(quint64 id);
    void sendReply(quint64 id, const QByteArray &frame);
    void drop(quint64 id);

    HubSettings m_settings;
    QList<QTcpServer *> m_servers;
    QHash<quint64, Connection *> m_connections;
    quint64 m_nextId = 1;
    QThreadPool m_pool;
};
