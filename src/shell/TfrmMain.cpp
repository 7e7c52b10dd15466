#include "TfrmMain.h"

#include "HeaderPanel.h"
#include "KeyboardSetPage.h"
#include "LearningPages.h"
#include "MenuTable.h"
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
#include "school/RemoteClient.h"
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
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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

TfrmMain::TfrmMain(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_remote(new RemoteClient(this))
{
    m_remote->hold(); // until the first paint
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
    mainPageLayout->addWidget(imgMainPage, 1);
    auto *webNote = new QLabel(mainPage); // a page that failed: one line under the picture
    webNote->setObjectName(QStringLiteral("lblWebNote"));
    webNote->setAlignment(Qt::AlignCenter);
    webNote->setContentsMargins(0, 4, 0, 6);
    mainPageLayout->addWidget(webNote);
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
    m_empInfoPage = new EmpInfoPage(m_context, *m_remote, m_pcMain);
    m_pcMain->addWidget(m_empInfoPage);
    m_gradeQueryPage = new GradeQueryPage(m_context, m_pcMain);
    m_pcMain->addWidget(m_gradeQueryPage);
    for (const MenuTable::PageName &p : MenuTable::LaterPages)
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
    for (const MenuTable::MenuEntry &e : MenuTable::Menu)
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

    installMenuActions();

    // Web addresses, the version check, the tray.
    m_webLinks = new WebLinks(m_context, m_wbMainPage, imgMainPage, this);
    m_webLinks->setNote(webNote);
    m_webLinks->setBusy([this] {
        return QApplication::activeModalWidget() || m_examRun->isRunning() || examWindow();
    });
    connect(m_webLinks, &WebLinks::homePageWanted, this,
            [this] { showPage(page(QStringLiteral("tsMainPage"))); });
    connect(this, &TfrmMain::homePageShown, this, [this] { ShowWebPage(false, {}); });
    connect(m_pcMain, &QStackedWidget::currentChanged, m_webLinks, &WebLinks::pageChanged);
    StudyPages::install(*this);
    // The learner's records.
    connect(m_empInfoPage, &EmpInfoPage::schoolLogoChanged, m_pnlHead, &HeaderPanel::setSchoolLogo);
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
    // The tray, the server and the web view wait until the window is on screen.
    QTimer::singleShot(0, this, [this] {
        m_tray = new TrayMenu(m_pnlHead, this);
        connect(m_tray, &TrayMenu::itemClicked, this, &TfrmMain::miShowMainFormClick);
        connect(m_tray, &TrayMenu::restoreWanted, this, &TfrmMain::bringToFront);
        m_webLinks->start();
        m_remote->release();
        if (m_openSchoolHome) openSchoolHomeAtStart();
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
            // The school's home page follows the first paint (the web view is slow to make).
            ShowSection(QStringLiteral("学员信息"));
            m_openSchoolHome = true;
        }
        m_firstShow = false;
    }
    // A missing or unreadable logo leaves the picture empty.
    m_pnlHead->setSchoolLogo(m_context.DriverInfo.SchoolLogoPath);
    Media::RestoreTaskbar();
}

void TfrmMain::openSchoolHomeAtStart()
{
    m_openSchoolHome = false;
    // Only when the learner has not gone elsewhere meanwhile.
    if (m_pcMenu->currentWidget() != m_menus[2] || m_pcMain->currentWidget() != m_empInfoPage ||
        m_examRun->isRunning() || examWindow())
        return;
    QToolButton *home = m_menus[2]->entry(QStringLiteral("驾校首页"));
    if (!home) return;
    // As a click on the entry, but an address that is no web address keeps the picture
    // without a box: the box comes when the learner clicks the entry.
    m_quietWebAddress = true;
    home->click();
    m_quietWebAddress = false;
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
                         : new TfrmOpinionFeedback(m_context, *m_remote, frontWindow());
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
        m_schoolLogin = new SchoolLoginPage(m_context, *m_remote, m_pcMain);
        setPage(QStringLiteral("tsSchoolLogin"), m_schoolLogin);
        m_schoolManage = new SchoolManagePage(m_context, *m_remote, m_pcMain);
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
        if (!m_quitConfirmed) MessageBox::information(UploadRunningText, frontWindow());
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
        if (m_askingQuit) return; // the question is already on screen
        m_askingQuit = true;
        const bool yes = MessageBox::question(QStringLiteral("是否要退出系统！"), frontWindow());
        m_askingQuit = false;
        if (!yes) return;
    }
    const bool examOpen = examWindow() != nullptr;
    m_quitConfirmed = true;
    close();
    if (examOpen) QCoreApplication::quit(); // the exam window would keep the program running
}
