#include "MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <deque>

namespace MessageBox {

namespace {

struct State
{
    QMutex mutex;
    Presenter presenter;
    bool recording = false;
    std::deque<Answer> answers;
    QList<Shown> shown;
    QString logPath;
    Answer logAnswer = Answer::Yes;
    std::function<void(const QString &)> questionHook;
};

State &state()
{
    static State s;
    return s;
}

bool onGuiThread()
{
    const auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

Answer record(Kind kind, const QString &caption, const QString &text, const QObject *owner)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.shown.append({kind, caption, text, owner});
    if (!s.logPath.isEmpty()) {
        QFile log(s.logPath);
        if (log.open(QIODevice::Append)) {
            log.write((kindName(kind) + u'\t' + caption + u'\t' + text + u'\n').toUtf8());
        }
    }
    if (kind != Kind::Question)
        return Answer::Ok;
    if (!s.logPath.isEmpty())
        return s.logAnswer;
    if (s.answers.empty())
        return Answer::Yes;
    const Answer a = s.answers.front();
    s.answers.pop_front();
    return a;
}

} // namespace

void setPresenter(Presenter presenter)
{
    QMutexLocker lock(&state().mutex);
    state().presenter = std::move(presenter);
}

Answer show(Kind kind, const QString &text, const QString &caption, QObject *owner)
{
    State &s = state();
    Presenter presenter;
    {
        QMutexLocker lock(&s.mutex);
        if (s.recording || !s.logPath.isEmpty() || !s.presenter) {
            const auto hook = kind == Kind::Question ? s.questionHook : nullptr;
            lock.unlock();
            if (hook)
                hook(text);
            return record(kind, caption, text, owner);
        }
        presenter = s.presenter;
    }
    if (!onGuiThread()) {
        // A worker never waits for the user: the box is shown later on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [presenter, kind, caption, text] { presenter(kind, caption, text, nullptr); },
            Qt::QueuedConnection);
        return kind == Kind::Question ? Answer::No : Answer::Ok;
    }
    return presenter(kind, caption, text, owner);
}

void information(const QString &text, QObject *owner) { show(Kind::Information, text, DefaultCaption, owner); }
void warning(const QString &text, QObject *owner) { show(Kind::Warning, text, DefaultCaption, owner); }
void error(const QString &text, QObject *owner) { show(Kind::Error, text, DefaultCaption, owner); }
bool question(const QString &text, QObject *owner)
{
    return show(Kind::Question, text, DefaultCaption, owner) == Answer::Yes;
}

void setRecording(bool on)
{
    QMutexLocker lock(&state().mutex);
    state().recording = on;
    state().questionHook = nullptr;
    state().answers.clear();
    state().shown.clear();
}

void setQuestionHook(std::function<void(const QString &)> hook)
{
    QMutexLocker lock(&state().mutex);
    state().questionHook = std::move(hook);
}

void queueAnswer(Answer answer)
{
    QMutexLocker lock(&state().mutex);
    state().answers.push_back(answer);
}

QList<Shown> takeShown()
{
    QMutexLocker lock(&state().mutex);
    return std::exchange(state().shown, {});
}

void forgetShown(const QString &text)
{
    QMutexLocker lock(&state().mutex);
    state().shown.removeIf([&](const Shown &s) { return s.text == text; });
}

QStringList takeShownTexts()
{
    QStringList texts;
    for (const Shown &s : takeShown())
        texts << s.text;
    return texts;
}

void setupFromEnvironment()
{
    const QString path = qEnvironmentVariable("WENDRIL_MESSAGEBOX_LOG");
    if (path.isEmpty())
        return;
    QMutexLocker lock(&state().mutex);
    state().logPath = path;
    state().logAnswer = qEnvironmentVariable("WENDRIL_MESSAGEBOX_ANSWER").compare(
                            u"no", Qt::CaseInsensitive) == 0
                            ? Answer::No
                            : Answer::Yes;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Information: return QStringLiteral("information");
    case Kind::Warning: return QStringLiteral("warning");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Question: return QStringLiteral("question");
    }
    return {};
}

} // namespace MessageBox
