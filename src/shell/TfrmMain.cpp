#include "TfrmMain.h"

#include "HeaderPanel.h"
#include "KeyboardSetPage.h"
#include "LearningPages.h"
#include "MenuColumn.h"
#include "SectionButton.h"
#include "TfrmKeyboardSet.h"
#include "TrayMenu.h"
#include "ui/UiFonts.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "exams/MockExam.h"
#include "exams/MockExamPage.h"
#include "exams/TfrmBigPic.h"
#include "exams/TfrmMockExam.h"
#include "media/MediaUtils.h"
#include "ui/ScaledPicture.h"
#include "ui/SkinPicture.h"
#include "practice/BankSelectPage.h"
#include "practice/KeyMap.h"
#include "practice/PracticeModes.h"
#include "practice/PracticePage.h"
#include "ui/QuestionPanel.h"
#include "practice/TheoryMenu.h"
#include "school/EmpInfoPage.h"
#include "school/GradeQueryPage.h"
#include "school/SchoolLoginPage.h"
#include "school/SchoolManagePage.h"
#include "school/TfrmOpinionFeedback.h"
#include "school/WebLinks.h"
#include "school/WebPane.h"
#include "StudyPages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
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
    {"tsMainPage", u"首页"},         {"tsFilterTest", u"专项练习"},
    {"tsMockExam", u"模拟考试"},     {"tsList", u"列表"},
    {"tsShowImage", u"显示图像"},    {"tsSchoolLogin", u"驾校登陆"},
    {"tsSchoolManage", u"驾校后台"},
};

// The left menus: every entry with the page it shows. Entries whose work is more than showing
// a page get an action by name (setMenuAction); an action replaces the page.
struct MenuEntry
{
    int section; // 1 "理论学习", 2 "驾考课堂", 3 "学员信息"
    const char *name;
    const char16_t *caption;
    const char *page = nullptr;
    bool shown = true;
    bool leavePage = true; // the page-switch clean-up runs first
};

const MenuEntry Menu[] = {
    {1, "tb1a", u" 题库选择", "tsSelectCarType"},
    {1, "tb1b", u" 章节练习"},
    {1, "tb1c", u" 顺序练习"},
    {1, "tb1d", u" 随机练习"},
    {1, "tb1e", u" 强化练习"},
    {1, "tb1f", u" 错题练习"},
    {1, "tb1g", u" 模拟考试", nullptr, true, false}, // the clean-up comes after the check
    {1, "tb1h", u" 仿真考试", "tsMockExam"},
    {1, "tb1j", u" 键盘设置", "tsKeyboardSet"},
    {1, "tb1i", u" 模拟驾驶", nullptr, false, false},
    {1, "tb1l", u" 学车游戏", "tsMainPage"},
    {1, "tb1m", u" 学车视频", "tsMainPage"},
    {1, "tb1n", u" 学习统计", "tsProgress"},
    {1, "tb1o", u" 今日复习"},
    {1, "tb1p", u" 我的收藏"},
    {2, "tb2a", u" 交通法规", "tsList"},
    {2, "tb2b", u" 交通标志", "tsList"},
    {2, "tb2c", u" 交警手势", "tsShowImage"},
    {2, "tb2d", u" 事故图解", "tsShowImage"},
    {2, "tb2e", u" 仪表图解", "tsShowImage"},
    {2, "tb2f", u" 考试指南", "tsList"},
    {3, "tb3a", u" 个人信息", "tsEmpInfo"},
    {3, "tb3b", u" 我的成绩", "tsGradeQuery"},
    {3, "tb3c", u" 驾校首页", "tsMainPage"},
    {3, "tb3d", u" 驾校后台", "tsSchoolLogin"},
};

const MenuEntry *menuEntry(const QString &name)
{
    for (const MenuEntry &e : Menu)
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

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
    m_wbMainPage = new WebPane(mainPage); // empty until the first address is shown
    m_wbMainPage->hide();
    mainPageLayout->addWidget(m_wbMainPage);
    m_pcMain->addWidget(mainPage);
    m_bankSelectPage = new BankSelectPage(m_context, m_pcMain);
    m_pcMain->addWidget(m_bankSelectPage);
    m_practicePage = new PracticePage(m_context, m_practice, m_keys, m_pcMain);
    m_pcMain->addWidget(m_practicePage);
    m_keyboardSetPage = new KeyboardSetPage(m_context, m_keys, m_pcMain);
    m_pcMain->addWidget(m_keyboardSetPage);
    m_empInfoPage = new EmpInfoPage(m_context, m_pcMain);
    m_pcMain->addWidget(m_empInfoPage);
    m_gradeQueryPage = new GradeQueryPage(m_context, m_pcMain);
    m_pcMain->addWidget(m_gradeQueryPage);
    for (const PageName &p : LaterPages)
        if (!page(QString::fromLatin1(p.name)))
            m_pcMain->addWidget(
                emptyPage(QString::fromLatin1(p.name), QString::fromUtf16(p.caption)));

    // Left menus, one per section, filled from the menu table.
    const char16_t *const menuCaptions[] = {u"理论学习", u"驾驶课堂", u"学员信息"};
    for (int i = 0; i < 3; ++i) {
        m_menus[i] = new MenuColumn(QStringLiteral("tsMenu%1").arg(i + 1),
                                    QStringLiteral("tbMenu%1").arg(i + 1),
                                    QString::fromUtf16(menuCaptions[i]), m_pcMenu);
        connect(m_menus[i], &MenuColumn::entryClicked, this, &TfrmMain::menuEntryClick);
        m_pcMenu->addWidget(m_menus[i]);
    }
    for (const MenuEntry &e : Menu)
        m_menus[e.section - 1]
            ->addEntry(QString::fromLatin1(e.name), QString::fromUtf16(e.caption))
            ->setVisible(e.shown);

    // What pages report.
    m_theoryMenu = new TheoryMenu(m_context, *m_practicePage, *m_bankSelectPage, this);
    connect(m_theoryMenu, &TheoryMenu::pageWanted, this,
            [this](const QString &name) { showPage(page(name)); });
    connect(m_theoryMenu, &TheoryMenu::entryWanted, this, &TfrmMain::clickEntry);
    connect(m_theoryMenu, &TheoryMenu::sectionWanted, this, &TfrmMain::ShowSection);
    connect(m_practicePage, &PracticePage::wrongBookCleared, this,
            [this] { clickEntry(QStringLiteral("题库选择")); });

    m_examRun = new ExamRun(m_context, m_practice, this);
    m_mockExam = new MockExam(m_context, *m_examRun, *m_practicePage, this);
    connect(m_mockExam, &MockExam::pageWanted, this, [this] { showPage(m_practicePage); });
    connect(m_mockExam, &MockExam::paperMissing, this,
            [this] { clickEntry(QStringLiteral("题库选择")); });
    connect(m_mockExam, &MockExam::newPaperWanted, this,
            [this] { clickEntry(PracticeModes::MockExam); });
    connect(m_theoryMenu, &TheoryMenu::mockExamConfirmed, this, [this] {
        LeavePage();
        m_mockExam->start();
    });

    // The simulation exam: its page, and its window in place of this one while it is open.
    auto *simulationPage = new MockExamPage(m_context, m_pcMain);
    setPage(QStringLiteral("tsMockExam"), simulationPage);
    connect(simulationPage, &MockExamPage::startClicked, this, [this] {
        TfrmMockExam *exam = TfrmMockExam::open(m_context, *m_examRun, m_keys);
        if (!exam || exam == m_simulation) return;
        m_simulation = exam;
        setExamWindow(exam); // a second start and the tray bring it forward
        connect(exam, &QObject::destroyed, this, &QWidget::show);
        hide();
        // Maximised, not full screen: the learner keeps the close button of the frame.
        exam->showMaximized();
    });
    // The question's picture or animation, enlarged.
    connect(m_practicePage, &PracticePage::subPictureClicked, this,
            [this] { TfrmBigPic::openPicture(m_practicePage->subPicture(), this); });
    connect(m_practicePage, &PracticePage::subMovieClicked, this, [this] {
        const PracticeSession &s = m_practice;
        if (s.CurrentIndex >= 1 && s.CurrentIndex <= s.count())
            TfrmBigPic::openMovie(s.SubList.at(s.CurrentIndex),
                                  m_practicePage->questionPanel()->movieFile(), this);
    });

    // The actions of the entries that do more than show a page.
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

    // Web addresses, the version check, the tray.
    m_webLinks = new WebLinks(m_context, m_wbMainPage, imgMainPage, this);
    m_webLinks->setBusy([this] {
        return QApplication::activeModalWidget() || m_examRun->isRunning() || examWindow();
    });
    connect(m_webLinks, &WebLinks::homePageWanted, this,
            [this] { showPage(page(QStringLiteral("tsMainPage"))); });
    connect(this, &TfrmMain::homePageShown, this, [this] { ShowWebPage(false, {}); });
    connect(m_pcMain, &QStackedWidget::currentChanged, m_webLinks, &WebLinks::pageChanged);
    setMenuAction(QStringLiteral("tb3d"), [this] { drvSchoolBackend(); });
    StudyPages::install(*this);
    // The learner's records.
    connect(m_empInfoPage, &EmpInfoPage::schoolLogoChanged, m_pnlHead, &HeaderPanel::setSchoolLogo);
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
        ShowWebPage(!address.trimmed().isEmpty(), address);
    });
    // Closing waits for work the program must not quit under (a grade upload).
    connect(&m_context, &AppContext::idle, this, [this] {
        if (m_quitConfirmed) close();
    });

    // Chapter and special practice, the list page and the driving class.
    m_learningPages = new LearningPages(*this);

    connect(&m_context, &AppContext::titleChanged, this, &QWidget::setWindowTitle);
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    if (m_simulation) {
        disconnect(m_simulation, nullptr, this, nullptr);
        delete m_simulation;
    }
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
    // Leaving a running exam asks first; the exam goes on when it still runs afterwards.
    const bool leftExam = e->section == 1 && m_examRun->isRunning();
    if (leftExam) {
        if (!MessageBox::question(QStringLiteral("是否要退出正在进行的模拟考试？"), this)) return;
        m_practice.CurrentMode.clear();
    }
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
    m_keys = KeyMap::load(m_context.settings());
    m_context.ReadDriverInfo();
    m_webLinks->checkVersion(1); // starts after the first paint
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_painted) return;
    m_painted = true;
    // The tray and the server wait until the window is on screen.
    QTimer::singleShot(0, this, [this] {
        m_tray = new TrayMenu(m_pnlHead, this);
        connect(m_tray, &TrayMenu::itemClicked, this, &TfrmMain::miShowMainFormClick);
        connect(m_tray, &TrayMenu::restoreWanted, this, &TfrmMain::bringToFront);
        m_webLinks->start();
    });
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
        clickEntry(QStringLiteral("题库选择"));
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
        m_practice.CurrentMode.clear();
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

void TfrmMain::OpenNamedURL(const QString &name)
{
    Q_EMIT namedURLRequested(name);
    m_webLinks->OpenNamedURL(name);
}

void TfrmMain::ShowWebPage(bool display, const QString &address)
{
    m_webLinks->ShowWebPage(display, address);
}

void TfrmMain::setExamWindow(QWidget *window)
{
    m_examWindow = window;
}

QWidget *TfrmMain::examWindow() const
{
    return m_examWindow && m_examWindow->isVisible() ? m_examWindow.data() : nullptr;
}

QWidget *TfrmMain::frontWindow()
{
    if (QWidget *exam = examWindow()) return exam;
    return this;
}

void TfrmMain::bringToFront()
{
    QWidget *w = frontWindow();
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void TfrmMain::miShowMainFormClick(const QString &caption)
{
    const bool examOpen = examWindow() != nullptr;
    if (caption == u"显示主窗体(&S)") {
        bringToFront();
    } else if (caption == u"键盘设置(&K)" || caption == u"意见反馈(&O)") {
        bringToFront();
        if (m_trayDialog) {
            m_trayDialog->raise();
            return;
        }
        QDialog *d = caption == u"键盘设置(&K)"
                         ? static_cast<QDialog *>(new TfrmKeyboardSet(m_context, m_keys, frontWindow()))
                         : new TfrmOpinionFeedback(m_context, frontWindow());
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowModality(Qt::ApplicationModal);
        m_trayDialog = d;
        d->show();
    } else if (caption == u"软件更新(&U)") {
        // A running exam keeps its page and its clock.
        if (!examOpen && !m_examRun->isRunning()) LeavePage();
        m_webLinks->checkVersion(2);
    } else if (caption == u"Tolvane网(&T)") {
        m_webLinks->openProductSite();
    } else if (examOpen) {
        bringToFront();
        MessageBox::information(QStringLiteral("正在进行仿真考试，请先退出考试！"), frontWindow());
    } else {
        bringToFront();
        close();
    }
}

void TfrmMain::drvSchoolBackend()
{
    if (!m_schoolLogin) {
        m_schoolLogin = new SchoolLoginPage(m_context, m_pcMain);
        setPage(QStringLiteral("tsSchoolLogin"), m_schoolLogin);
        m_schoolManage = new SchoolManagePage(m_context, m_pcMain);
        setPage(QStringLiteral("tsSchoolManage"), m_schoolManage);
        connect(m_schoolLogin, &SchoolLoginPage::loggedIn, this, [this] {
            m_schoolManage->startPeriod();
            showPage(m_schoolManage);
        });
        connect(m_schoolManage, &SchoolManagePage::loginWanted, this, [this] {
            m_schoolLogin->enter();
            showPage(m_schoolLogin);
        });
    }
    if (m_context.SchoolInfo.UserID.isEmpty()) {
        m_schoolLogin->enter();
        showPage(m_schoolLogin);
    } else {
        m_schoolManage->enter();
        showPage(m_schoolManage);
    }
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The window previews every key released inside it, as the page's answer keys need.
    if (const int key = m_keyStrokes.take(watched, event, this); key && FormKeyUp(key)) return true;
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
    if (m_context.isBusy()) { // a quit asked for meanwhile follows when the work ends
        event->ignore();
        return;
    }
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

void TfrmMain::FormDestroy()
{
    if (m_tray) m_tray->remove();
}

void TfrmMain::quitProgram()
{
    // Under an exam or an upload the window comes forward and asks; an upload then ends first.
    if (m_examRun->isRunning() || examWindow() || m_context.isBusy()) {
        bringToFront();
        if (!MessageBox::question(QStringLiteral("是否要退出系统！"), frontWindow())) return;
    }
    const bool examOpen = examWindow() != nullptr;
    m_quitConfirmed = true;
    close();
    if (examOpen) QCoreApplication::quit(); // the exam window would keep the program running
}
