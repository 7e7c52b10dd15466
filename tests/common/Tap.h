#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

// Forwards a loopback port to the server on a thread of its own (the caller's thread may wait
// for its calls), keeps every byte it passes either way, as someone on the network path would
// see them, and counts the connections.
class Tap : public QThread
{
public:
    explicit Tap(quint16 target) : m_target(target)
    {
        start();
        m_ready.acquire();
    }
    ~Tap() override
    {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }
    QByteArray seen()
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }
    int connections() const { return m_connections; }
    // Waits until nothing has passed for a while (a call still under way has ended).
    void waitQuiet() const
    {
        while (QDateTime::currentMSecsSinceEpoch() - m_last < 300)
            QThread::msleep(20);
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *in = server.nextPendingConnection()) {
                ++m_connections;
                touch();
                auto *out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, m_target);
                auto pass = [this](QTcpSocket *from, QTcpSocket *to) {
                    const QByteArray bytes = from->readAll();
                    touch();
                    QMutexLocker lock(&m_mutex);
                    m_seen += bytes;
                    to->write(bytes);
                };
                QObject::connect(in, &QTcpSocket::readyRead, in, [=] { pass(in, out); });
                QObject::connect(out, &QTcpSocket::readyRead, in, [=] { pass(out, in); });
                QObject::connect(out, &QTcpSocket::disconnected, in,
                                 &QTcpSocket::disconnectFromHost);
                QObject::connect(in, &QTcpSocket::disconnected, in, [this, in] {
                    touch();
                    in->deleteLater();
                });
            }
        });
        m_ready.release();
        exec();
    }

private:
    void touch() { m_last = QDateTime::currentMSecsSinceEpoch(); }

    quint16 m_target;
    quint16 m_port = 0;
    QSemaphore m_ready;
    QMutex m_mutex;
    QByteArray m_seen;
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_last{0};
};
