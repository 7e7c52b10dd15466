#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// Asks the server for the newest version (proc_Select_ExeVersion) and judges it against this
// program's. Mode 1 is the silent check at start, mode 2 the check the user asked for. The
// worker only calls and compares; what is shown is the GUI's (checked). Frees itself when
// done.
class TGetExeVersionThread : public QThread
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Nothing,        // mode 1: no answer, no row, or not newer
        OfferNewer,     // ask whether to download the newer version
        UpToDate,       // mode 2: "本软件已经是最新版本！"
        OpenUpdatePage, // mode 2 without an answer: the download page at once
    };
    Q_ENUM(Outcome)

    explicit TGetExeVersionThread(int mode, QObject *parent = nullptr);

    const int Mode;

    // The judgement of a reply: whether the call went through and the version text of its
    // first row (empty when there was none).
    static Outcome judge(int mode, bool called, const QString &serverVersion);
    // The whole check on the calling thread.
    static Outcome check(int mode, const std::atomic<bool> *abort = nullptr);
    // The window is closing: a call under way gives up at once (its answer is not used).
    void abandon() { m_abort = true; }

Q_SIGNALS:
    void checked(TGetExeVersionThread::Outcome outcome, int mode);

protected:
    void run() override;

private:
    std::atomic<bool> m_abort{false};
};
