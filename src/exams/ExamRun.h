#pragma once

#include "ExamRules.h"
#include "practice/TSub.h"

#include <QObject>
#include <QString>

class AppContext;
class PracticeSession;
class QTimer;

// One running exam, without widgets: the paper (the practice set), the clock, the hand-in
// (exactly once, also at time-up), the score, the grade row and the wrong count, under the
// rules of the learner's subject. Exam screens bind to it: they show its clock text, ask it
// whether an exam runs, and hand in through it.
class ExamRun : public QObject
{
    Q_OBJECT
public:
    // The paper is the practice set of the session.
    ExamRun(AppContext &context, PracticeSession &session, QObject *parent = nullptr);

    PracticeSession &session() const { return m_session; }

    // Starts on the paper the practice set holds now, under the subject's rules: full clock,
    // timer running.
    void begin();
    // Ends the run without a grade: a running exam is left, a review is closed.
    void end();

    // Begun and neither handed in nor left: no screen may show an answer.
    bool isRunning() const { return m_state == State::Running; }
    // The paper was handed in (review): answers are shown, none is taken.
    bool isHandedIn() const { return m_state == State::HandedIn; }
    // The time ran out (the paper was then handed in by the run itself).
    bool timedOut() const { return m_timedOut; }

    const ExamRules &rules() const { return *m_rules; }
    TSubList &paper();
    const TSubList &paper() const;
    int count() const;

    // "mm:ss", as the exam screens show it and the use time is read from.
    QString clockText() const;
    int secondsLeft() const { return m_secondsLeft; }
    // Sets the time left (tests, and a screen that resumes a clock).
    void setSecondsLeft(int seconds);
    // Seconds used: full time minus what the clock shows.
    int useTime() const;

    int unanswered() const;
    // Questions answered wrong (unanswered ones are not counted).
    int wrongCount() const;
    // The wrong answers have reached the subject's limit: 90 can no longer be scored.
    bool wrongLimitReached() const;
    // The score of the paper as it stands (after hand-in: the graded score).
    int score() const;
    // "确定要交卷？", or "还有N题未答，确定要交卷？" while questions are unanswered.
    QString handInQuestion() const;

    // Takes pending multiple-choice ticks as answers, scores the paper and stores one grade
    // row; false (nothing done) unless the exam runs.
    bool handIn();

    // The countdown timer (1 s), running while the exam runs.
    QTimer *timer() const { return m_timer; }

public Q_SLOTS:
    // One second of the countdown. At the end the clock keeps "00:01" and the paper is
    // handed in.
    void tick();

Q_SIGNALS:
    void begun();
    void clockChanged(const QString &text);
    // The paper was graded; timeUp when the clock ran out.
    void handedIn(int score, bool timeUp);
    void ended();

private:
    enum class State
    {
        Idle,
        Running,
        HandedIn
    };

    AppContext &m_ctx;
    PracticeSession &m_session;
    const ExamRules *m_rules;
    State m_state = State::Idle;
    bool m_timedOut = false;
    int m_secondsLeft = 0;
    int m_score = 0;
    QTimer *m_timer = nullptr;
};
