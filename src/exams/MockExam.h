#pragma once

#include <QObject>

#include <functional>

class AppContext;
class ExamRun;
class PracticePage;
class QWidget;
class TfrmExamResult;

// The timed mock exam on the practice page: binds the page to an exam run, starts it with a
// fresh paper, asks before the hand-in, and after the grade shows the result dialog and the
// review. The run grades a paper once, also when the time runs out while a box is open.
class MockExam : public QObject
{
    Q_OBJECT
public:
    MockExam(AppContext &context, ExamRun &run, PracticePage &page, QObject *parent = nullptr);

    ExamRun &run() const { return m_run; }

    // Exam layout, mode, paper and path bar; the caller has run the page clean-up.
    void start();
    // One second of the countdown (the tick of Timer1).
    void Timer1Timer();
    // The click of "交卷".
    void btnRepeatExamClick();

    // Shows the result dialog; modal in the program, replaced by tests.
    std::function<void(TfrmExamResult &)> showResult;

Q_SIGNALS:
    // The practice page should show (before the paper is drawn).
    void pageWanted();
    // No paper could be drawn: the bank selection should open.
    void paperMissing();
    // "重新出题": the menu entry " 模拟考试" again.
    void newPaperWanted();

private:
    void graded(int score);
    void showResultAndReview(int score);

    AppContext &m_ctx;
    ExamRun &m_run;
    PracticePage &m_page;
    bool m_confirming = false;
    bool m_started = false; // the run is this page's exam (the simulation binds to it too)
};
