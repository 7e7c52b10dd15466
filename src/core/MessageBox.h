#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Every message the user sees goes through here. The windows install a presenter that shows
// real dialogs; tests switch to recording mode, queue answers and read back what was shown.
// Calls from other threads are handed to the GUI thread and never block the caller.
namespace MessageBox {

enum class Kind { Information, Warning, Error, Question };
enum class Answer { Ok, Yes, No };

struct Shown
{
    Kind kind;
    QString caption;
    QString text;
    const QObject *owner = nullptr; // the window it shows over (compared, never used)
};

inline const QString DefaultCaption = QStringLiteral("信息");

using Presenter =
    std::function<Answer(Kind kind, const QString &caption, const QString &text, QObject *owner)>;

void setPresenter(Presenter presenter);

Answer show(Kind kind, const QString &text, const QString &caption = DefaultCaption,
            QObject *owner = nullptr);
void information(const QString &text, QObject *owner = nullptr);
void warning(const QString &text, QObject *owner = nullptr);
void error(const QString &text, QObject *owner = nullptr);
// True when the answer is Yes.
bool question(const QString &text, QObject *owner = nullptr);

// Test seam: no dialog is shown; every box is recorded; questions take the queued answers
// in order, Yes when none is queued.
void setRecording(bool on);
void queueAnswer(Answer answer);
// Runs while a recorded question is "open", before its answer is taken (a test can let
// time pass there, as timers do while a real box waits).
void setQuestionHook(std::function<void(const QString &text)> hook);
QList<Shown> takeShown();
// The texts of takeShown(), in order.
QStringList takeShownTexts();
// Drops the recorded boxes with that text (a box a test expects and does not look at).
void forgetShown(const QString &text);

// The same seam for a whole process (used when tests start the real program): when the
// environment names WENDRIL_MESSAGEBOX_LOG, every box is appended to that file as
// "kind<TAB>caption<TAB>text" and questions are answered by WENDRIL_MESSAGEBOX_ANSWER
// ("yes" or "no", default "yes").
void setupFromEnvironment();

QString kindName(Kind kind);

} // namespace MessageBox
