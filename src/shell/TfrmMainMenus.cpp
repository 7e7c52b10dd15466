#include "TfrmMain.h"

#include "HeaderPanel.h"
#include "KeyboardSetPage.h"
#include "MenuColumn.h"
#include "MenuTable.h"
#include "SectionButton.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "practice/PracticeModes.h"
#include "practice/PracticePage.h"
#include "practice/TheoryMenu.h"
#include "school/EmpInfoPage.h"
#include "school/GradeQueryPage.h"
#include "school/WebLinks.h"

#include <QStackedWidget>
#include <QToolButton>

// The dispatcher of the left menus and sections: every entry runs through the menu table.

using MenuTable::Menu;
using MenuTable::MenuEntry;
using MenuTable::menuEntry;

MenuColumn *TfrmMain::menuColumn(int section) const
{
    return section >= 1 && section <= 3 ? m_menus[section - 1] : nullptr;
}

QWidget *TfrmMain::page(const QString &name) const
{
    for (int i = 0; i < m_pcMain->count(); ++i)
        if (m_pcMain->widget(i)->objectName() == name) return m_pcMain->widget(i);
    return nullptr;
}

void TfrmMain::setPage(const QString &name, QWidget *widget)
{
    QWidget *old = page(name);
    widget->setObjectName(name);
    if (!old) {
        m_pcMain->addWidget(widget);
        return;
    }
    const int index = m_pcMain->indexOf(old);
    const bool current = m_pcMain->currentWidget() == old;
    m_pcMain->insertWidget(index, widget);
    if (current) m_pcMain->setCurrentWidget(widget);
    m_pcMain->removeWidget(old);
    old->deleteLater();
}

void TfrmMain::setMenuAction(const QString &entryName, std::function<void()> action)
{
    Q_ASSERT(menuEntry(entryName));
    m_menuActions.insert(entryName, std::move(action));
}

QToolButton *TfrmMain::menuEntryButton(const QString &caption) const
{
    const QString wanted = caption.trimmed();
    for (const MenuEntry &e : Menu)
        if (QString::fromUtf16(e.caption).trimmed() == wanted)
            return m_menus[e.section - 1]->findChild<QToolButton *>(QString::fromLatin1(e.name));
    return nullptr;
}

void TfrmMain::setMenuGuard(const QString &entryName, std::function<bool()> guard)
{
    Q_ASSERT(menuEntry(entryName));
    m_menuGuards.insert(entryName, std::move(guard));
}

bool TfrmMain::clickEntry(const QString &caption)
{
    QToolButton *entry = menuEntryButton(caption);
    if (!entry) {
        qWarning("no menu entry %s", qPrintable(caption));
        return false;
    }
    entry->click();
    return true;
}

void TfrmMain::menuEntryClick(QToolButton *button)
{
    const MenuEntry *e = menuEntry(button->objectName());
    if (!e) return;
    const auto guard = m_menuGuards.constFind(button->objectName());
    if (guard != m_menuGuards.constEnd() && !(*guard)()) return;
    // Leaving a running exam asks first; the exam goes on when it still runs afterwards
    // (" 模拟考试" declined at the learner's details).
    const bool leftExam = e->section == 1 && m_examRun->isRunning();
    if (leftExam && !leaveExamAsked()) return;
    m_menus[e->section - 1]->setSelected(button);
    if (e->leavePage) LeavePage();
    const auto action = m_menuActions.constFind(button->objectName());
    if (action != m_menuActions.constEnd())
        (*action)();
    else if (e->page)
        showPage(page(QString::fromLatin1(e->page)));
    if (leftExam && m_examRun->isRunning())
        m_practice.CurrentMode = PracticeModes::MockExam;
}

bool TfrmMain::leaveExamAsked()
{
    if (!MessageBox::question(QStringLiteral("是否要退出正在进行的模拟考试？"), this)) return false;
    m_practice.CurrentMode.clear();
    return true;
}

void TfrmMain::showPage(QWidget *page)
{
    if (page) m_pcMain->setCurrentWidget(page);
}

void TfrmMain::imgWebSchoolClick(const QString &section)
{
    if (m_examRun->isRunning()) {
        if (!leaveExamAsked()) return;
        // Every section leaves the page: the exam ends now, so the entry the section opens
        // does not ask again.
        m_examRun->end();
    }
    ShowSection(section);
}

void TfrmMain::ShowSection(const QString &name)
{
    for (SectionButton *b : m_pnlHead->sectionButtons()) {
        b->setMark(0);
        b->setPictureState(1);
    }
    auto mark = [this](const QString &section) {
        SectionButton *b = m_pnlHead->sectionButton(section);
        b->setMark(1);
        b->setPictureState(2);
    };
    if (name == u"首页") {
        m_pnlLeft->hide();
        LeavePage();
        showPage(page(QStringLiteral("tsMainPage")));
        mark(name);
        Q_EMIT homePageShown();
        OpenNamedURL(QStringLiteral("WebSchoolURL"));
    } else if (name == u"理论学习") {
        m_pnlLeft->show();
        m_pcMenu->setCurrentWidget(m_menus[0]);
        mark(name);
        clickEntry(QStringLiteral("题库选择"));
        m_practicePage->setExplanationTabVisible(true);
    } else if (name == u"驾考课堂") {
        m_pnlLeft->show();
        m_pcMenu->setCurrentWidget(m_menus[1]);
        mark(name);
        m_menus[1]->entries().first()->click();
    } else if (name == u"学员信息") {
        m_pnlLeft->show();
        m_pcMenu->setCurrentWidget(m_menus[2]);
        mark(name);
        m_menus[2]->entries().first()->click();
    }
}

void TfrmMain::LeavePage()
{
    m_examRun->end();
    Q_EMIT pageLeaving();
}

// The actions and guards of the entries that do more than show a page.
void TfrmMain::installMenuActions()
{
    setMenuAction(QStringLiteral("tb1a"), [this] { m_theoryMenu->bankSelection(); });
    const char *const modes[][2] = {{"tb1b", "章节练习"},
                                    {"tb1c", "顺序练习"},
                                    {"tb1d", "随机练习"},
                                    {"tb1e", "强化练习"},
                                    {"tb1f", "错题练习"}};
    for (const auto &m : modes) {
        const QString mode = QString::fromUtf8(m[1]);
        setMenuAction(QString::fromLatin1(m[0]),
                      [this, mode] { m_theoryMenu->practiceMode(mode); });
    }
    setMenuAction(QStringLiteral("tb1g"), [this] { m_theoryMenu->mockExam(); });
    setMenuAction(QStringLiteral("tb1h"), [this] { m_theoryMenu->simulation(); });
    setMenuAction(QStringLiteral("tb1j"), [this] {
        m_keyboardSetPage->loadKeys();
        showPage(m_keyboardSetPage);
    });
    setMenuAction(QStringLiteral("tb1l"), [this] {
        showPage(page(QStringLiteral("tsMainPage")));
        OpenNamedURL(QStringLiteral("StudyGameURL"));
    });
    setMenuAction(QStringLiteral("tb1m"), [this] {
        showPage(page(QStringLiteral("tsMainPage")));
        OpenNamedURL(QStringLiteral("VideoTeachURL"));
    });

    setMenuAction(QStringLiteral("tb3d"), [this] { drvSchoolBackend(); });
    setMenuAction(QStringLiteral("tb3a"), [this] {
        m_empInfoPage->enter();
        showPage(page(QStringLiteral("tsEmpInfo")));
    });
    setMenuGuard(QStringLiteral("tb3b"), [this] {
        if (!m_context.DriverInfo.ID.isEmpty() && !m_context.DriverInfo.Name.isEmpty()) return true;
        MessageBox::information(QStringLiteral("没有设置学员身份证和姓名则不能查询成绩！"), this);
        return false;
    });
    setMenuAction(QStringLiteral("tb3b"), [this] {
        showPage(page(QStringLiteral("tsGradeQuery")));
        m_gradeQueryPage->postRefresh();
    });
    setMenuGuard(QStringLiteral("tb3c"), [this] {
        if (!m_context.DriverInfo.SchoolName.isEmpty()) return true;
        MessageBox::information(QStringLiteral("请在个人信息中设置所属驾校！"), this);
        return false;
    });
    setMenuAction(QStringLiteral("tb3c"), [this] {
        showPage(page(QStringLiteral("tsMainPage")));
        // A school without a home page of its own keeps the home picture.
        const QString &address = m_context.DriverInfo.SchoolURL;
        m_webLinks->ShowWebPage(!address.trimmed().isEmpty(), address, m_quietWebAddress);
    });
}
