#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running copy per user: a lock file in the user's runtime folder (a lock left by a
// crashed run is stale and taken over) and a local socket beside it on which another
// process can ask the running copy to quit or to come forward. A command is answered ("ok")
// as soon as it is read; quitRequested and showRequested follow from the event loop.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static inline const QString GuardName = QStringLiteral("Tolvane2013");

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // False when another copy holds the guard.
    bool acquire();
    // Asks the running copy to quit; false when none answers. The running copy answers at
    // once and asks its own questions later, from its event loop.
    static bool sendQuit();
    // Asks the running copy to bring its window forward; false when none answers.
    static bool sendShow();
    // The user's runtime folder: $XDG_RUNTIME_DIR, else the temporary directory.
    static QString runtimeFolder();

Q_SIGNALS:
    void quitRequested();
    void showRequested();

private:
    static inline const QByteArray Acknowledgement = QByteArrayLiteral("ok\n");
    static constexpr qint64 AnswerWait = 3000; // ms
    static QString socketPath();
    // Reads one command from a connection, answers it, and queues what it asks for.
    void take(QLocalSocket *socket);
    static bool send(const QByteArray &command);
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
