#pragma once

#include <QObject>

#include <functional>

class TfrmExamResult;
class TfrmMain;

// The timed mock exam on the practice page: start with a fresh paper, the 45-minute clock
// read back from its label, hand-in (confirmed, or at time-up), score, grade row, result
// dialog and review. A paper is graded once, also when the time runs out while the
// hand-in question is open.
class MockExam : public QObject
{
    Q_OBJECT
public:
    explicit MockExam(TfrmMain &frame);

    // Page clean-up, exam layout, mode, paper and path bar.
    void start();
    // One second of the countdown (the tick of Timer1).
    void Timer1Timer();
    // The click of "交卷".
    void btnRepeatExamClick();
    // The click of "重新出题": the menu entry " 模拟考试" again.
    void btnNewExamClick();

    // Shows the result dialog; modal in the program, replaced by tests.
    std::function<void(TfrmExamResult &)> showResult;

private:
    void handIn();

    TfrmMain &m_frame;
    bool m_confirming = false;
    bool m_timeUp = false;
    bool m_handedIn = true; // no paper yet
};
