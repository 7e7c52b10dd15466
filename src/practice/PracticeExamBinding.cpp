#include "PracticePage.h"

#include "PracticeSession.h"
#include "QuestionSet.h"
#include "SubListGrid.h"
#include "core/AppContext.h"
#include "exams/ExamRun.h"
#include "ui/QuestionPanel.h"
#include "ui/QuestionTools.h"

#include <QTextBrowser>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

// The practice page bound to a running exam: the clock, the state of the buttons while the
// exam runs, and the review after the hand-in.

void PracticePage::bindExam(ExamRun *run)
{
    m_exam = run;
    connect(run, &ExamRun::clockChanged, m_lblTime, &QLabel::setText);
    connect(run, &ExamRun::begun, this, &PracticePage::examStateChanged);
    connect(run, &ExamRun::handedIn, this, &PracticePage::examStateChanged);
    connect(run, &ExamRun::ended, this, &PracticePage::examStateChanged);
}

bool PracticePage::examRunning() const
{
    return m_exam && m_exam->isRunning();
}

bool PracticePage::handedIn() const
{
    return m_exam && m_exam->isHandedIn();
}

void PracticePage::examStateChanged()
{
    const bool running = examRunning();
    m_tools->setExamRunning(running);
    m_btnRepeatExam->setEnabled(running);
    // No explanation while an exam runs.
    m_pcSub->setTabEnabled(1, !running);
    if (running) {
        m_pcSub->setCurrentIndex(0);
        m_reSubAnalyse->clear();
    }
    for (QPushButton *b : m_btn)
        b->setEnabled(!handedIn());
    m_btnOK->setEnabled(!handedIn());
    m_question->setOptionsClickable(!handedIn());
    m_sgSubList->viewport()->update();
}

void PracticePage::btnRepeatExamClick()
{
    if (!examRunning()) return;
    m_btnRepeatExam->setEnabled(false);
    Q_EMIT handInClicked();
    m_btnRepeatExam->setEnabled(examRunning());
}

void PracticePage::showExamReview()
{
    m_btnNewExam->show();
    setAnswerShown(true);
    m_lblSubResultMark->show();
    if (m_session.count() < 1) return;
    m_session.CurrentIndex = 1;
    ShowQuestion(1);
}
