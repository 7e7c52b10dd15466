#include "MockExam.h"

#include "practice/PracticeSession.h"
#include "ExamPaper.h"
#include "ExamRun.h"
#include "TfrmExamResult.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "practice/PracticeModes.h"
#include "practice/PracticePage.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

MockExam::MockExam(AppContext &context, ExamRun &run, PracticePage &page, QObject *parent)
    : QObject(parent), m_ctx(context), m_run(run), m_page(page)
{
    showResult = [](TfrmExamResult &dialog) { dialog.exec(); };
    page.bindExam(&run);
    connect(&page, &PracticePage::handInClicked, this, &MockExam::btnRepeatExamClick);
    connect(&page, &PracticePage::newPaperClicked, this, &MockExam::newPaperWanted);
    connect(&run, &ExamRun::handedIn, this, &MockExam::graded);
    connect(&run, &ExamRun::ended, this, [this] { m_started = false; });
}

void MockExam::start()
{
    Q_EMIT pageWanted();
    m_page.SetModeLayout(PracticeModes::MockExam);
    m_run.session().CurrentMode = PracticeModes::MockExam;
    if (!ExamPaper::GeneratePaper(m_ctx, m_run.session())) {
        // Nothing to sit: no clock, no grade; back to the bank selection.
        m_run.session().CurrentMode.clear();
        Q_EMIT paperMissing();
        return;
    }
    m_run.begin();
    m_started = true;
    m_page.showLoadedSet();
    m_page.SetPathBar(
        {QStringLiteral("【") + m_ctx.DriverInfo.SubCarTypeName + QStringLiteral("】"),
         QStringLiteral("模拟考试（共计%1题）").arg(m_run.rules().questions), QString()});
}

void MockExam::Timer1Timer()
{
    m_run.tick();
}

void MockExam::btnRepeatExamClick()
{
    if (!m_run.isRunning() || m_confirming) return;
    m_confirming = true;
    const bool yes = MessageBox::question(m_run.handInQuestion(), &m_page);
    m_confirming = false;
    // At time-up the run has graded the paper while the question was open.
    if (yes) m_run.handIn();
}

void MockExam::graded(int score)
{
    if (!m_started) return;
    m_started = false;
    m_run.session().CurrentMode.clear();
    // Boxes still open (the hand-in question, a menu question) are closed first; the result
    // follows once their loops have returned.
    bool closed = false;
    for (int open = 0; open < 16; ++open) {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box) break;
        box->reject();
        closed = true;
    }
    if (!closed) {
        showResultAndReview(score);
        return;
    }
    QTimer::singleShot(0, this, [this, score] { showResultAndReview(score); });
}

void MockExam::showResultAndReview(int score)
{
    TfrmExamResult result(m_page.window());
    result.Score = score;
    showResult(result);
    m_page.showExamReview();
}
