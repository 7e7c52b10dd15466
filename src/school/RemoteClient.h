#pragma once

#include "RemoteFailure.h"
#include "TClientDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

// The answer of one server call made through RemoteClient.
struct RemoteReply
{
    bool ok = false;
    RemoteFailure failure = RemoteFailure::None;
    TClientDataSet data; // the rows, lastError() and answered() of the call
};

// Every server call of the windows goes through the one object of this class that the main
// window owns: each call runs on a worker thread of its own, so the window's thread never
// waits for the server, and its answer comes back on the window's thread, where the caller's
// continuation shows the messages in their usual order. A continuation runs only while its
// receiver still exists. The endpoints and the school session are those of the remote-call
// module (Remote.h), which the worker uses. Destroying the client abandons the calls under
// way: each worker gives up within a few dozen ms, and nothing of theirs is used afterwards.
class RemoteClient : public QObject
{
    Q_OBJECT
public:
    using Abort = std::atomic<bool>;

    explicit RemoteClient(QObject *parent = nullptr);
    ~RemoteClient() override;

    // One ExecRemote (mode "open" or "execute"), without boxes; done gets its answer.
    void call(QObject *receiver, const QString &commandText, const QString &mode,
              std::function<void(const RemoteReply &)> done);

    // Any work that calls the server (ExecRemote with the abort flag given) or writes what it
    // fetched to files; its result goes to done on the window's thread.
    template <class T>
    void run(QObject *receiver, std::function<T(const Abort &abort)> work,
             std::function<void(const T &)> done)
    {
        start(receiver, [work = std::move(work), done = std::move(done)](const Abort &abort) {
            auto result = std::make_shared<T>(work(abort));
            return std::function<void()>([done, result] { done(*result); });
        });
    }

    // The message a failed call shows where the caller reports failures the usual way: no
    // connection, the learner key refused, or any other failure of the call.
    static QString failureText(const RemoteReply &reply);

    // While held, calls wait (in their order) instead of starting: the main window holds its
    // client until its first paint, so nothing reaches the server before the window is on
    // screen.
    void hold() { m_held = true; }
    void release();

    // Calls under way or waiting.
    int pending() const { return static_cast<int>(m_jobs.size() + m_waiting.size()); }
    // Tests: processes events until no call is pending (or the time is up); true when none is.
    bool waitIdle(int timeoutMs = 30000);

Q_SIGNALS:
    void pendingChanged(int pending);

private:
    struct Job
    {
        std::thread thread;
        Abort abort{false};
    };
    using Work = std::function<std::function<void()>(const Abort &abort)>;
    void start(QObject *receiver, Work work);
    void launch(QObject *receiver, Work work);
    void end(const std::shared_ptr<Job> &job);

    std::list<std::shared_ptr<Job>> m_jobs;
    bool m_held = false;
    QList<std::pair<QPointer<QObject>, Work>> m_waiting;
};
