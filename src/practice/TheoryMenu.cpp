#include "TheoryMenu.h"

#include "BankSelectPage.h"
#include "PracticeModes.h"
#include "PracticePage.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "shell/KeyboardSetPage.h"
#include "shell/MenuColumn.h"
#include "shell/TfrmMain.h"

#include <QToolButton>

namespace {

struct Entry
{
    const char *name;
    const char16_t *caption;
    bool shown;
};

const Entry Entries[] = {
    {"tb1a", u" 题库选择", true},  {"tb1b", u" 章节练习", true}, {"tb1c", u" 顺序练习", true},
    {"tb1d", u" 随机练习", true},  {"tb1e", u" 强化练习", true}, {"tb1f", u" 错题练习", true},
    {"tb1g", u" 模拟考试", true},  {"tb1h", u" 仿真考试", true}, {"tb1j", u" 键盘设置", true},
    {"tb1i", u" 模拟驾驶", false}, {"tb1l", u" 学车游戏", true}, {"tb1m", u" 学车视频", true},
};

} // namespace

TheoryMenu::TheoryMenu(TfrmMain &frame, MenuColumn *column)
    : QObject(column), m_frame(frame), m_column(column)
{
    for (const Entry &e : Entries) {
        QToolButton *b =
            column->addEntry(QString::fromLatin1(e.name), QString::fromUtf16(e.caption));
        b->setVisible(e.shown);
    }
    connect(column, &MenuColumn::entryClicked, this, &TheoryMenu::tb1aClick);
}

void TheoryMenu::click(const QString &caption)
{
    if (QToolButton *b = m_column->entry(caption)) b->click();
}

void TheoryMenu::setModeLayout(const QString &mode)
{
    m_frame.showPage(m_frame.practicePage());
    m_frame.practicePage()->SetModeLayout(mode);
}

void TheoryMenu::tb1aClick(QToolButton *entry)
{
    AppContext &ctx = m_frame.context();
    PracticeSession &session = ctx.practice;
    PracticePage *practice = m_frame.practicePage();
    const bool leftExam = m_frame.examRun()->isRunning();
    if (leftExam) {
        if (!MessageBox::question(QStringLiteral("是否要退出正在进行的模拟考试？"), &m_frame))
            return;
        session.CurrentMode.clear();
    }
    const QString caption = entry->text().trimmed();
    m_column->setSelected(entry);
    if (caption == u"模拟驾驶") return;
    if (caption != PracticeModes::MockExam) m_frame.LeavePage();
    const TDriverInfo &d = ctx.DriverInfo;

    if (caption == u"题库选择") {
        ctx.ReadDriverInfo();
        m_frame.showPage(m_frame.bankSelectPage());
        m_frame.bankSelectPage()->applyStoredChoices();
    } else if (caption == PracticeModes::Chapter) {
        setModeLayout(PracticeModes::Chapter);
        session.CurrentMode = PracticeModes::Chapter;
        m_frame.showPage(m_frame.page(QStringLiteral("tsList")));
    } else if (caption == PracticeModes::Sequential) {
        setModeLayout(PracticeModes::Sequential);
        session.CurrentMode = PracticeModes::Sequential;
        const bool resume =
            session.hasSavedSequentialAnswers() &&
            MessageBox::question(QStringLiteral("是否要断续上次的顺序练习？"), &m_frame);
        if (practice->OpenSequentialSet(resume))
            practice->SetPathBar(PracticeModes::pathTexts(
                d.SubCarTypeName, PracticeModes::Sequential, session.count()));
    } else if (caption == PracticeModes::Random) {
        setModeLayout(PracticeModes::Random);
        session.CurrentMode = PracticeModes::Random;
        if (practice->OpenQuestionSet(QStringLiteral(" "), 0))
            practice->SetPathBar(
                PracticeModes::pathTexts(d.SubCarTypeName, PracticeModes::Random, session.count()));
    } else if (caption == PracticeModes::Special) {
        setModeLayout(PracticeModes::Special);
        session.CurrentMode = PracticeModes::Special;
        m_frame.showPage(m_frame.page(QStringLiteral("tsFilterTest")));
    } else if (caption == PracticeModes::WrongBook) {
        session.CurrentMode = PracticeModes::WrongBook;
        if (practice->OpenQuestionSet(QStringLiteral(" and s.WrongMark = true"), 1)) {
            setModeLayout(PracticeModes::WrongBook);
            practice->SetPathBar(PracticeModes::pathTexts(
                d.SubCarTypeName, PracticeModes::WrongBook, session.count()));
        } else {
            click(QStringLiteral("题库选择"));
        }
    } else if (caption == PracticeModes::MockExam) {
        if (d.ID.isEmpty() || d.Name.isEmpty()) {
            MessageBox::information(
                QStringLiteral("请完整填写学员的身份证号和姓名方可进行模拟考试"), &m_frame);
            m_frame.ShowSection(QStringLiteral("学员信息"));
            return;
        }
        const QString text = QStringLiteral("确认以下学员信息：\n身份证号：") + d.ID +
                             QStringLiteral("\n姓名：") + d.Name +
                             QStringLiteral("\n以上学员信息是否正确？");
        if (!MessageBox::question(text, &m_frame)) {
            // No new paper: the exam on screen, never cleaned up, goes on as an exam.
            if (leftExam) session.CurrentMode = PracticeModes::MockExam;
            return;
        }
        if (startMockExam) startMockExam();
    } else if (caption == PracticeModes::Simulation) {
        setModeLayout(PracticeModes::SimulationLayout);
        session.CurrentMode = PracticeModes::Simulation;
        m_frame.showPage(m_frame.page(QStringLiteral("tsMockExam")));
    } else if (caption == u"键盘设置") {
        m_frame.keyboardSetPage()->loadKeys();
        m_frame.showPage(m_frame.keyboardSetPage());
    } else if (caption == u"学车游戏") {
        m_frame.showPage(m_frame.page(QStringLiteral("tsMainPage")));
        Q_EMIT m_frame.namedURLRequested(QStringLiteral("StudyGameURL"));
    } else if (caption == u"学车视频") {
        m_frame.showPage(m_frame.page(QStringLiteral("tsMainPage")));
        Q_EMIT m_frame.namedURLRequested(QStringLiteral("VideoTeachURL"));
    }
}
