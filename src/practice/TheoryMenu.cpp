#include "TheoryMenu.h"

#include "PracticeSession.h"
#include "BankSelectPage.h"
#include "PracticeModes.h"
#include "PracticePage.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "Favourites.h"
#include "ReviewSchedule.h"

TheoryMenu::TheoryMenu(AppContext &context, PracticePage &practice, BankSelectPage &bankSelect,
                       QObject *parent)
    : QObject(parent), m_ctx(context), m_practice(practice), m_bankSelect(bankSelect)
{
}

void TheoryMenu::setModeLayout(const QString &mode)
{
    Q_EMIT pageWanted(m_practice.objectName());
    m_practice.SetModeLayout(mode);
}

void TheoryMenu::bankSelection()
{
    m_ctx.ReadDriverInfo();
    Q_EMIT pageWanted(m_bankSelect.objectName());
    m_bankSelect.applyStoredChoices();
}

void TheoryMenu::practiceMode(const QString &mode)
{
    PracticeSession &session = m_practice.session();
    const TDriverInfo &d = m_ctx.DriverInfo;
    if (mode == PracticeModes::Chapter) {
        setModeLayout(mode);
        session.CurrentMode = mode;
        Q_EMIT pageWanted(QStringLiteral("tsList"));
    } else if (mode == PracticeModes::Sequential) {
        setModeLayout(mode);
        session.CurrentMode = mode;
        const bool resume =
            session.hasSavedSequentialAnswers() &&
            MessageBox::question(QStringLiteral("是否要断续上次的顺序练习？"), &m_practice);
        if (m_practice.OpenSequentialSet(resume))
            m_practice.SetPathBar(
                PracticeModes::pathTexts(d.SubCarTypeName, mode, session.count()));
    } else if (mode == PracticeModes::Random) {
        setModeLayout(mode);
        session.CurrentMode = mode;
        if (m_practice.OpenQuestionSet(QStringLiteral(" "), 0))
            m_practice.SetPathBar(
                PracticeModes::pathTexts(d.SubCarTypeName, mode, session.count()));
    } else if (mode == PracticeModes::Special) {
        setModeLayout(mode);
        session.CurrentMode = mode;
        Q_EMIT pageWanted(QStringLiteral("tsFilterTest"));
    } else if (mode == PracticeModes::WrongBook || mode == ReviewSchedule::Mode ||
               mode == Favourites::Mode) {
        // The wrong-question book, the part of it due today, the starred questions.
        const QString condition =
            mode == PracticeModes::WrongBook ? QStringLiteral(" and s.WrongMark = true")
            : mode == ReviewSchedule::Mode   ? ReviewSchedule::dueCondition(Clock::now().date())
                                             : Favourites::condition();
        if (!openSet(mode, condition)) Q_EMIT entryWanted(QStringLiteral("题库选择"));
    }
}

bool TheoryMenu::openSet(const QString &mode, const QString &condition)
{
    PracticeSession &session = m_practice.session();
    session.CurrentMode = mode;
    if (!m_practice.OpenQuestionSet(condition, 1)) return false;
    setModeLayout(mode);
    m_practice.SetPathBar(
        PracticeModes::pathTexts(m_ctx.DriverInfo.SubCarTypeName, mode, session.count()));
    return true;
}

void TheoryMenu::mockExam()
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    if (d.ID.isEmpty() || d.Name.isEmpty()) {
        MessageBox::information(QStringLiteral("请完整填写学员的身份证号和姓名方可进行模拟考试"),
                                &m_practice);
        Q_EMIT sectionWanted(QStringLiteral("学员信息"));
        return;
    }
    const QString text = QStringLiteral("确认以下学员信息：\n身份证号：") + d.ID +
                         QStringLiteral("\n姓名：") + d.Name +
                         QStringLiteral("\n以上学员信息是否正确？");
    if (MessageBox::question(text, &m_practice)) Q_EMIT mockExamConfirmed();
}

void TheoryMenu::simulation()
{
    setModeLayout(PracticeModes::SimulationLayout);
    m_practice.session().CurrentMode = PracticeModes::Simulation;
    Q_EMIT pageWanted(QStringLiteral("tsMockExam"));
}
