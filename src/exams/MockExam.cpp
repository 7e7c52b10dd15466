#include "MockExam.h"

#include "ExamPaper.h"
#include "TfrmExamResult.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "practice/PracticeModes.h"
#include "practice/PracticePage.h"
#include "practice/TheoryMenu.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

MockExam::MockExam(TfrmMain &frame) : QObject(&frame), m_frame(frame)
{
    showResult = [](TfrmExamResult &dialog) { dialog.exec(); };
    PracticePage *page = frame.practicePage();
    frame.theoryMenu()->startMockExam = [this] { start(); };
    connect(page->Timer1(), &QTimer::timeout, this, &MockExam::Timer1Timer);
    connect(page->btnRepeatExam(), &QPushButton::clicked, this, &MockExam::btnRepeatExamClick);
    connect(page->btnNewExam(), &QPushButton::clicked, this, &MockExam::btnNewExamClick);
}

void MockExam::start()
{
    AppContext &ctx = m_frame.context();
    PracticePage *page = m_frame.practicePage();
    m_frame.LeavePage();
    m_frame.showPage(page);
    page->SetModeLayout(PracticeModes::MockExam);
    ctx.practice.CurrentMode = PracticeModes::MockExam;
    m_handedIn = false;
    m_timeUp = false;
    if (!ExamPaper::GeneratePaper(ctx)) {
        // Nothing to sit: no clock, no grade; back to the bank selection.
        page->Timer1()->stop();
        m_handedIn = true;
        ctx.practice.CurrentMode.clear();
        m_frame.theoryMenu()->click(QStringLiteral("题库选择"));
        return;
    }
    page->showLoadedSet();
    page->SetPathBar({QStringLiteral("【") + ctx.DriverInfo.SubCarTypeName + QStringLiteral("】"),
                      ctx.DriverInfo.SubSubID == 1 ? QStringLiteral("模拟考试（共计100题）")
                                                   : QStringLiteral("模拟考试（共计50题）"),
                      QString()});
}

void MockExam::Timer1Timer()
{
    if (m_handedIn)
        return;
    QLabel *clock = m_frame.practicePage()->lblTime();
    if (const auto next = ExamPaper::tick(clock->text())) {
        clock->setText(*next);
        return;
    }
    // Time is up. An open hand-in question is closed and its handler hands the paper in.
    m_frame.practicePage()->Timer1()->stop();
    if (m_confirming) {
        m_timeUp = true;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
        return;
    }
    handIn();
}

void MockExam::btnRepeatExamClick()
{
    QPushButton *button = m_frame.practicePage()->btnRepeatExam();
    if (m_handedIn || m_confirming)
        return;
    button->setEnabled(false);
    m_confirming = true;
    const bool yes = MessageBox::question(QStringLiteral("确定要交卷？"), &m_frame);
    m_confirming = false;
    if (yes || m_timeUp) {
        handIn();
        return;
    }
    button->setEnabled(true);
}

void MockExam::handIn()
{
    if (m_handedIn)
        return;
    m_handedIn = true;
    AppContext &ctx = m_frame.context();
    PracticePage *page = m_frame.practicePage();
    ctx.practice.CurrentMode.clear();
    page->Timer1()->stop();
    page->btnRepeatExam()->setEnabled(false);
    const int score = ExamPaper::Score(ctx.practice.SubList, ctx.DriverInfo.SubSubID);
    ExamPaper::SaveGrade(ctx, score, page->lblTime()->text());
    TfrmExamResult result(&m_frame);
    result.Score = score;
    showResult(result);
    page->showExamReview();
}

void MockExam::btnNewExamClick()
{
    m_frame.theoryMenu()->click(PracticeModes::MockExam);
}
