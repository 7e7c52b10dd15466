#pragma once

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <atomic>

// A wedged or overloaded server, the common case on a school's network: it accepts every
// connection on a loopback port, completes the TLS handshake with the certificate and key it
// is given (the pinned one of a real server, so the trainer trusts it), reads whatever is
// sent, and never answers. Runs on a thread of its own.
class SilentServer : public QThread
{
public:
    SilentServer(const QString &certificatePath, const QString &keyPath)
    {
        QFile cert(certificatePath);
        QFile key(keyPath);
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            m_certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
            m_key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
            if (m_key.isNull()) {
                key.seek(0);
                m_key = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
            }
        }
        start();
        m_ready.acquire();
    }
    ~SilentServer() override
    {
        quit();
        wait();
    }
    bool usable() const { return m_port != 0 && !m_certificate.isNull() && !m_key.isNull(); }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }
    int handshakes() const { return m_handshakes; }

protected:
    void run() override
    {
        Listener server(*this);
        if (server.listen(QHostAddress::LocalHost, 0)) m_port = server.serverPort();
        m_ready.release();
        exec();
    }

private:
    class Listener : public QTcpServer
    {
    public:
        explicit Listener(SilentServer &owner) : m_owner(owner) {}

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            auto *socket = new QSslSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            ++m_owner.m_connections;
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(m_owner.m_certificate);
            tls.setPrivateKey(m_owner.m_key);
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->setSslConfiguration(tls);
            connect(socket, &QSslSocket::encrypted, this, [this] { ++m_owner.m_handshakes; });
            // What the client sends is read and dropped; nothing is ever written back.
            connect(socket, &QSslSocket::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            socket->startServerEncryption();
        }

    private:
        SilentServer &m_owner;
    };

    QSslCertificate m_certificate;
    QSslKey m_key;
    QSemaphore m_ready;
    quint16 m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_handshakes{0};
};
