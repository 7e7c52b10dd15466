#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class QuestionPanel;
struct TSub;

// The correct-answer window of the simulation exam: the question the learner has just left
// with a wrong answer, the learner's ticks and the right answer, for ten seconds; "继续考试"
// closes it from five seconds left on.
class TfrmAswerHint : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAswerHint(QWidget *parent = nullptr);

    // Fills the window with question n (the learner's letters ticked on a multiple-choice
    // question) and sets the countdown.
    void showQuestion(int n, const TSub &q, int seconds = 10);
    int secondsLeft() const { return m_secondsLeft; }
    void setSecondsLeft(int seconds);
    QTimer *timer() const { return m_tmr1; }
    QuestionPanel *questionPanel() const { return m_question; }

public Q_SLOTS:
    // One second of the countdown (the tick of tmr1).
    void tmr1Timer();

private:
    void showCountdown();

    int m_secondsLeft = 10;
    QuestionPanel *m_question;
    QLabel *m_lblAnswer;
    QLabel *m_lbl2;
    QPushButton *m_btnContinue;
    QTimer *m_tmr1;
};
