#include "TfrmMain.h"

#include "HeaderPanel.h"
#include "KeyboardSetPage.h"
#include "MenuColumn.h"
#include "SectionButton.h"
#include "UiFonts.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "exams/MockExam.h"
#include "media/MediaUtils.h"
#include "media/ScaledPicture.h"
#include "media/SkinPicture.h"
#include "practice/BankSelectPage.h"
#include "practice/KeyMap.h"
#include "practice/PracticeModes.h"
#include "practice/PracticePage.h"
#include "practice/TheoryMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct PageName
{
    const char *name;
    const char16_t *caption;
};

// Pages filled by later work; empty until then.
const PageName LaterPages[] = {
    {"tsMainPage", u"首页"},       {"tsFilterTest", u"专项练习"},  {"tsMockExam", u"模拟考试"},
    {"tsList", u"列表"},           {"tsShowImage", u"显示图像"},   {"tsEmpInfo", u"学员信息"},
    {"tsGradeQuery", u"成绩查询"}, {"tsSchoolLogin", u"驾校登陆"}, {"tsSchoolManage", u"驾校后台"},
};

QWidget *emptyPage(const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    page->setWindowTitle(caption);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u'#' + name + QStringLiteral(" { background: #ffffff; }"));
    return page;
}

} // namespace

TfrmMain::TfrmMain(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tolvane助手"));
    setMinimumSize(1020, 760);
    setFont(UiFonts::songti(14));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_pnlHead = new HeaderPanel(this);
    connect(m_pnlHead, &HeaderPanel::sectionClicked, this, &TfrmMain::imgWebSchoolClick);
    outer->addWidget(m_pnlHead);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    m_pnlLeft = new QWidget(this);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    m_pnlLeft->setFixedWidth(160);
    auto *left = new QVBoxLayout(m_pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    m_pcMenu = new QStackedWidget(m_pnlLeft);
    m_pcMenu->setObjectName(QStringLiteral("pcMenu"));
    left->addWidget(m_pcMenu);
    body->addWidget(m_pnlLeft);

    m_pnlMain = new QWidget(this);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    // The light blue margin around the pages. A palette, not a style sheet: a style sheet
    // here would keep the pages from inheriting the window's font.
    QPalette margin = m_pnlMain->palette();
    margin.setColor(QPalette::Window, QColor(207, 226, 247));
    m_pnlMain->setPalette(margin);
    m_pnlMain->setAutoFillBackground(true);
    auto *mainLayout = new QVBoxLayout(m_pnlMain);
    mainLayout->setContentsMargins(6, 6, 6, 6);
    m_pcMain = new QStackedWidget(m_pnlMain);
    m_pcMain->setObjectName(QStringLiteral("pcMain"));
    mainLayout->addWidget(m_pcMain);
    body->addWidget(m_pnlMain, 1);
    outer->addLayout(body, 1);

    // Content pages.
    // Pages are made inside the stack, so their style sheets resolve the window's fonts.
    QWidget *mainPage = emptyPage(QStringLiteral("tsMainPage"), QStringLiteral("首页"));
    auto *mainPageLayout = new QVBoxLayout(mainPage);
    mainPageLayout->setContentsMargins(0, 0, 0, 0);
    auto *imgMainPage = new ScaledPicture(mainPage);
    imgMainPage->setObjectName(QStringLiteral("imgMainPage"));
    imgMainPage->setPixmap(Media::SkinPicture(QStringLiteral("MainPage")));
    mainPageLayout->addWidget(imgMainPage);
    m_pcMain->addWidget(mainPage);
    m_bankSelectPage = new BankSelectPage(m_context, m_pcMain);
    m_pcMain->addWidget(m_bankSelectPage);
    m_practicePage = new PracticePage(m_context, m_pcMain);
    m_pcMain->addWidget(m_practicePage);
    m_keyboardSetPage = new KeyboardSetPage(m_context, m_pcMain);
    m_pcMain->addWidget(m_keyboardSetPage);
    for (const PageName &p : LaterPages)
        if (!page(QString::fromLatin1(p.name)))
            m_pcMain->addWidget(
                emptyPage(QString::fromLatin1(p.name), QString::fromUtf16(p.caption)));

    // Left menus, one per section.
    m_menus[0] = new MenuColumn(QStringLiteral("tsMenu1"), QStringLiteral("tbMenu1"),
                                QStringLiteral("理论学习"), m_pcMenu);
    m_theoryMenu = new TheoryMenu(*this, m_menus[0]);
    m_menus[1] = new MenuColumn(QStringLiteral("tsMenu2"), QStringLiteral("tbMenu2"),
                                QStringLiteral("驾驶课堂"), m_pcMenu);
    const char16_t *const classes[] = {u" 交通法规", u" 交通标志", u" 交警手势",
                                       u" 事故图解", u" 仪表图解", u" 考试指南"};
    for (int i = 0; i < 6; ++i)
        m_menus[1]->addEntry(QStringLiteral("tb2%1").arg(QChar(u'a' + i)),
                             QString::fromUtf16(classes[i]));
    connect(m_menus[1], &MenuColumn::entryClicked, this, &TfrmMain::tb2aClick);
    m_menus[2] = new MenuColumn(QStringLiteral("tsMenu3"), QStringLiteral("tbMenu3"),
                                QStringLiteral("学员信息"), m_pcMenu);
    const char16_t *const learner[] = {u" 个人信息", u" 我的成绩", u" 驾校首页", u" 驾校后台"};
    for (int i = 0; i < 4; ++i)
        m_menus[2]->addEntry(QStringLiteral("tb3%1").arg(QChar(u'a' + i)),
                             QString::fromUtf16(learner[i]));
    connect(m_menus[2], &MenuColumn::entryClicked, this, &TfrmMain::tb3aClick);
    for (MenuColumn *menu : m_menus)
        m_pcMenu->addWidget(menu);

    connect(m_practicePage, &PracticePage::wrongBookCleared, this,
            [this] { m_theoryMenu->click(QStringLiteral("题库选择")); });
    connect(&m_context, &AppContext::titleChanged, this, &QWidget::setWindowTitle);
    qApp->installEventFilter(this);
    m_examRun = new ExamRun(m_context, this);
    m_mockExam = new MockExam(m_context, *m_examRun, *m_practicePage, this);
    connect(m_mockExam, &MockExam::pageWanted, this, [this] { showPage(m_practicePage); });
    connect(m_mockExam, &MockExam::paperMissing, this,
            [this] { m_theoryMenu->click(QStringLiteral("题库选择")); });
    connect(m_mockExam, &MockExam::newPaperWanted, this,
            [this] { m_theoryMenu->click(PracticeModes::MockExam); });
    m_theoryMenu->startMockExam = [this] {
        LeavePage();
        m_mockExam->start();
    };
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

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

void TfrmMain::showPage(QWidget *page)
{
    if (page) m_pcMain->setCurrentWidget(page);
}

void TfrmMain::FormCreate()
{
    m_firstShow = true;
    // The page and menu controls are stacks: their pages change only by code.
    m_context.URLInfo.setMainURL(
        m_context.installation().readString(QStringLiteral("Web"), QStringLiteral("MainURL")));
    m_context.URLInfo.clearServerURLs();
    m_context.KeyboardInfo = KeyMap::load(m_context.settings());
    m_context.ReadDriverInfo();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmMain::FormShow()
{
    if (m_firstShow) {
        m_pnlMain->layout()->setContentsMargins(8, 8, 8, 8);
        m_pcMain->setCurrentWidget(page(QStringLiteral("tsMainPage")));
        // Start state: the theory section selected, its menu on show.
        for (SectionButton *b : m_pnlHead->sectionButtons())
            b->setMark(b->prefix() == u"TheoryStudy" ? 1 : 0);
        m_pnlHead->loadPictures();
        m_pcMenu->setCurrentWidget(m_menus[0]);
        m_theoryMenu->click(QStringLiteral("题库选择"));
        if (m_context.DriverInfo.SchoolName.isEmpty()) {
            ShowSection(QStringLiteral("首页"));
        } else {
            ShowSection(QStringLiteral("学员信息"));
            if (QToolButton *home = m_menus[2]->entry(QStringLiteral("驾校首页"))) home->click();
        }
        m_firstShow = false;
    }
    // A missing or unreadable logo leaves the picture empty.
    m_pnlHead->setSchoolLogo(m_context.DriverInfo.SchoolLogoPath);
    Media::RestoreTaskbar();
}

void TfrmMain::imgWebSchoolClick(const QString &section)
{
    if (m_examRun->isRunning()) {
        if (!MessageBox::question(QStringLiteral("是否要退出正在进行的模拟考试？"), this)) return;
        m_context.practice.CurrentMode.clear();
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
        m_theoryMenu->click(QStringLiteral("题库选择"));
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

void TfrmMain::OpenNamedURL(const QString &name)
{
    Q_EMIT namedURLRequested(name);
}

// Until the material and learner pages arrive, their entries open their empty pages.
void TfrmMain::tb2aClick(QToolButton *entry)
{
    m_menus[1]->setSelected(entry);
    LeavePage();
    const QString caption = entry->text().trimmed();
    const bool list = caption == u"交通法规" || caption == u"交通标志" || caption == u"考试指南";
    showPage(page(list ? QStringLiteral("tsList") : QStringLiteral("tsShowImage")));
}

void TfrmMain::tb3aClick(QToolButton *entry)
{
    const QString caption = entry->text().trimmed();
    m_menus[2]->setSelected(entry);
    LeavePage();
    if (caption == u"个人信息")
        showPage(page(QStringLiteral("tsEmpInfo")));
    else if (caption == u"我的成绩")
        showPage(page(QStringLiteral("tsGradeQuery")));
    else if (caption == u"驾校首页")
        showPage(page(QStringLiteral("tsMainPage")));
    else
        showPage(page(QStringLiteral("tsSchoolLogin")));
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The window previews every key released inside it, as the page's answer keys need.
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (!e->isAutoRepeat() &&
            FormKeyUp(KeyMap::virtualKey(e->key(), e->modifiers() & Qt::KeypadModifier)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmMain::FormKeyUp(int key)
{
    if (key == 0 || m_pcMain->currentWidget() != m_practicePage) return false;
    return m_practicePage->FormKeyUp(key);
}

bool TfrmMain::FormCloseQuery()
{
    return MessageBox::question(QStringLiteral("是否要退出系统！"), this);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_quitConfirmed && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain::FormClose()
{
    Media::EmptyTempFolder();
}

void TfrmMain::FormDestroy() {}

void TfrmMain::quitProgram()
{
    m_quitConfirmed = true;
    close();
}
