#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

// Forwards a loopback port to the server on a thread of its own (the caller's thread may wait
// for its calls), keeps every byte it passes either way, as someone on the network path would
// see them, and counts the connections.
class Tap : public QThread
{
public:
    // With a delay, each connection reaches the server that much later (a slow network path).
    explicit Tap(quint16 target, int delayMs = 0) : m_target(target), m_delay(delayMs)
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
    // While held, connections are taken but reach the server only once released.
    void hold(bool held) { m_held = held; }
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
                // What arrives meanwhile waits in the incoming socket until the server is
                // reached.
                auto *wait = new QTimer(out);
                wait->setInterval(5);
                QElapsedTimer since;
                since.start();
                QObject::connect(wait, &QTimer::timeout, out, [this, out, wait, since] {
                    if (m_held || since.elapsed() < m_delay) return;
                    wait->stop();
                    out->connectToHost(QHostAddress::LocalHost, m_target);
                });
                wait->start();
                auto pass = [this](QTcpSocket *from, QTcpSocket *to) {
                    const QByteArray bytes = from->readAll();
                    touch();
                    QMutexLocker lock(&m_mutex);
                    m_seen += bytes;
                    to->write(bytes);
                };
                QObject::connect(in, &QTcpSocket::readyRead, in, [=] {
                    if (out->state() == QAbstractSocket::ConnectedState) pass(in, out);
                });
                QObject::connect(out, &QTcpSocket::connected, in, [=] {
                    if (in->bytesAvailable() > 0) pass(in, out);
                });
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
    int m_delay = 0;
    std::atomic<bool> m_held{false};
    quint16 m_port = 0;
    QSemaphore m_ready;
    QMutex m_mutex;
    QByteArray m_seen;
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_last{0};
};
