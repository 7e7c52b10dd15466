#pragma once

#include <QObject>
#include <QString>

class AppContext;
class BankSelectPage;
class PracticePage;

// What the entries of the section "理论学习" do on the practice side: the bank selection,
// the practice modes, the learner check before a mock exam and the simulation page's mode.
// The shell's menu table calls these after its clean-up; they report with signals.
class TheoryMenu : public QObject
{
    Q_OBJECT
public:
    TheoryMenu(AppContext &context, PracticePage &practice, BankSelectPage &bankSelect,
               QObject *parent = nullptr);

    // " 题库选择": the learner record again, the bank selection with the stored choices.
    void bankSelection();
    // " 章节练习", " 顺序练习", " 随机练习", " 强化练习", " 错题练习", and the sets like the
    // last: " 今日复习" (the questions of the book due today), " 我的收藏".
    void practiceMode(const QString &mode);
    // Opens a set of the bank's questions in chapter order in a mode like " 错题练习" (its
    // buttons, its path texts); false, with the message, when there is none.
    bool openSet(const QString &mode, const QString &condition);
    // " 模拟考试": checks the learner's identity number and name, then asks to confirm them.
    void mockExam();
    // " 仿真考试": the practice page set up for ordinary practice, the mode, the page.
    void simulation();

Q_SIGNALS:
    // A content page should show, by object name.
    void pageWanted(const QString &name);
    // The menu entry with that caption should run (after an empty wrong-question book).
    void entryWanted(const QString &caption);
    // The header section of that name should show.
    void sectionWanted(const QString &name);
    // The learner confirmed identity number and name: a mock exam may start.
    void mockExamConfirmed();

private:
    void setModeLayout(const QString &mode);

    AppContext &m_ctx;
    PracticePage &m_practice;
    BankSelectPage &m_bankSelect;
};
