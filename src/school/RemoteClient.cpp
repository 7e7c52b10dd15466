#include "RemoteClient.h"

#include "Remote.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <utility>

RemoteClient::RemoteClient(QObject *parent) : QObject(parent) {}

RemoteClient::~RemoteClient()
{
    // Every wait of a call is sliced (TSocketConnection::AbortSliceMs): told to stop, each
    // worker returns at once, and its answer, posted to this object, is dropped with it.
    for (const auto &job : m_jobs)
        job->abort = true;
    for (const auto &job : m_jobs)
        if (job->thread.joinable()) job->thread.join();
}

void RemoteClient::call(QObject *receiver, const QString &commandText, const QString &mode,
                        std::function<void(const RemoteReply &)> done)
{
    // The session as it is now: the call belongs to it even if it ends before the call runs.
    run<RemoteReply>(
        receiver,
        [commandText, mode, session = SessionToken()](const Abort &abort) {
            RemoteReply reply;
            reply.ok = ExecRemote(reply.data, commandText, mode, false, &abort, &session);
            reply.failure = remoteFailure(reply.ok, reply.data);
            return reply;
        },
        std::move(done));
}

QString RemoteClient::failureText(const RemoteReply &reply)
{
    if (reply.failure == RemoteFailure::RegisteredElsewhere) return LearnerKeyRefusedText;
    // A call that never got a connection leaves its dataset untouched.
    return reply.data.lastError().isEmpty() && !reply.data.answered() ? ConnectFailedText
                                                                      : CommandFailedText;
}

void RemoteClient::release()
{
    m_held = false;
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[receiver, work] : waiting)
        if (receiver) launch(receiver, work);
    Q_EMIT pendingChanged(pending());
}

void RemoteClient::start(QObject *receiver, Work work)
{
    if (m_held) {
        m_waiting.append({receiver, std::move(work)});
        Q_EMIT pendingChanged(pending());
        return;
    }
    launch(receiver, std::move(work));
}

void RemoteClient::launch(QObject *receiver, Work work)
{
    auto job = std::make_shared<Job>();
    m_jobs.push_back(job);
    Q_EMIT pendingChanged(pending());
    QPointer<QObject> target(receiver);
    job->thread = std::thread([this, job, work = std::move(work), target] {
        std::function<void()> finish = work(job->abort);
        // This object outlives the worker (its destructor joins), so the post is safe; the
        // continuation runs on the window's thread, and only while the receiver exists.
        QMetaObject::invokeMethod(
            this,
            [this, job, finish = std::move(finish), target] {
                end(job);
                if (target && !job->abort) finish();
            },
            Qt::QueuedConnection);
    });
}

void RemoteClient::end(const std::shared_ptr<Job> &job)
{
    if (job->thread.joinable()) job->thread.join(); // it has posted its answer: it is ending
    m_jobs.remove(job);
    Q_EMIT pendingChanged(pending());
}

bool RemoteClient::waitIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (pending() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return pending() == 0;
}
