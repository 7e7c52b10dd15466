#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "practice/PracticeSession.h"
#include "practice/TKeyboardInfo.h"
#include "ui/KeyStrokes.h"

#include <functional>

class AppContext;
class BankSelectPage;
class EmpInfoPage;
class GradeQueryPage;
class ExamRun;
class HeaderPanel;
class KeyboardSetPage;
class LearningPages;
class MenuColumn;
class MockExam;
class PracticePage;
class QLabel;
class QStackedWidget;
class QToolButton;
class RemoteClient;
class SchoolLoginPage;
class SchoolManagePage;
class TheoryMenu;
class TrayMenu;
class WebLinks;
class WebPane;

// The main window: a frame of header, left menu and content pages. Each page is its own
// widget class and reports with signals; the frame connects them, switches pages, runs the
// clean-up before a page changes and dispatches every left-menu entry through one table
// (entry → page or action).
class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    // Closing (the frame's button, the tray's quit) while grades are being uploaded.
    static inline const QString UploadRunningText =
        QStringLiteral("正在上传成绩，请等上传结束后再退出系统！");

    explicit TfrmMain(AppContext &context, QWidget *parent = nullptr);
    ~TfrmMain() override;

    AppContext &context() { return m_context; }
    // The practice state and the key map of the run, handed to the screens that use them.
    PracticeSession &practice() { return m_practice; }
    TKeyboardInfo &keys() { return m_keys; }
    QStackedWidget *pcMain() const { return m_pcMain; }
    QStackedWidget *pcMenu() const { return m_pcMenu; }
    HeaderPanel *header() const { return m_pnlHead; }
    TheoryMenu *theoryMenu() const { return m_theoryMenu; }
    // Clicks the left-menu entry with that caption (blanks around it ignored); false, with a
    // warning, when no entry has it.
    bool clickEntry(const QString &caption);
    QToolButton *menuEntryButton(const QString &caption) const;
    // Gives a menu entry ("tb2a") its action; without one an entry shows its page.
    void setMenuAction(const QString &entryName, std::function<void()> action);
    // A check that runs before anything of the entry happens; false leaves all as it was.
    void setMenuGuard(const QString &entryName, std::function<bool()> guard);
    MockExam *mockExam() const { return m_mockExam; }
    // The exam run every exam screen binds to.
    ExamRun *examRun() const { return m_examRun; }
    MenuColumn *menuColumn(int section) const; // 1 theory, 2 driving class, 3 learner

    // Content pages by object name ("tsMainPage", "tsList", ...). Pages of later work are
    // empty until their owner puts its page in with setPage.
    QWidget *page(const QString &name) const;
    void setPage(const QString &name, QWidget *widget);
    BankSelectPage *bankSelectPage() const { return m_bankSelectPage; }
    PracticePage *practicePage() const { return m_practicePage; }
    KeyboardSetPage *keyboardSetPage() const { return m_keyboardSetPage; }
    EmpInfoPage *empInfoPage() const { return m_empInfoPage; }
    GradeQueryPage *gradeQueryPage() const { return m_gradeQueryPage; }
    LearningPages *learningPages() const { return m_learningPages; }
    void showPage(QWidget *page);

    // Shows the header section of that name with its left menu and first page.
    void ShowSection(const QString &name);
    // The clean-up before the content page changes: stops the exam clock; material pages
    // drop their slots on pageLeaving.
    void LeavePage();
    // Asks for a server-provided web address to be opened in the home page.
    void OpenNamedURL(const QString &name);
    // With display on, the address in the home page's web view; off, the home picture.
    void ShowWebPage(bool display, const QString &address);
    WebLinks *webLinks() const { return m_webLinks; }
    // The one way of the window's pages and dialogs to the server (off this thread).
    RemoteClient *remote() const { return m_remote; }
    TrayMenu *trayMenu() const { return m_tray; }

    // A window that stands in for this one while it is open (the simulation exam): a second
    // start and the tray bring it forward, and nothing from outside closes it.
    void setExamWindow(QWidget *window);
    QWidget *examWindow() const;
    // The window the learner works in: the exam window when one is open, else this one.
    QWidget *frontWindow();
    void bringToFront();
    // The tray menu's one handler, by the item's caption.
    void miShowMainFormClick(const QString &caption);
    // The school pages, made on first use (menu entry "驾校后台").
    void drvSchoolBackend();
    SchoolLoginPage *schoolLoginPage() const { return m_schoolLogin; }
    SchoolManagePage *schoolManagePage() const { return m_schoolManage; }

public Q_SLOTS:
    // Ends the program (the quit command from outside): without asking, unless an exam or an
    // upload (AppContext::isBusy) is running; then the window comes forward and asks.
    void quitProgram();

Q_SIGNALS:
    void pageLeaving();
    void namedURLRequested(const QString &name);
    // "首页" wants its page: the home picture instead of the web view.
    void homePageShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void installMenuActions(); // TfrmMainMenus.cpp
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    bool FormKeyUp(int key);
    void imgWebSchoolClick(const QString &section);
    // The one dispatcher of the left menus.
    void menuEntryClick(QToolButton *entry);
    // Asks "是否要退出正在进行的模拟考试？"; "是" clears the mode. False on "否".
    bool leaveExamAsked();

    AppContext &m_context;
    RemoteClient *m_remote;
    PracticeSession m_practice{m_context};
    TKeyboardInfo m_keys;
    bool m_firstShow = true;
    bool m_quitConfirmed = false;
    bool m_askingQuit = false; // the quit question of quitProgram is open
    HeaderPanel *m_pnlHead = nullptr;
    QWidget *m_pnlLeft = nullptr;
    QWidget *m_pnlMain = nullptr;
    QStackedWidget *m_pcMain = nullptr;
    QStackedWidget *m_pcMenu = nullptr;
    MenuColumn *m_menus[3] = {};
    QHash<QString, std::function<void()>> m_menuActions;
    QHash<QString, std::function<bool()>> m_menuGuards;
    KeyStrokes m_keyStrokes;
    TheoryMenu *m_theoryMenu = nullptr;
    ExamRun *m_examRun = nullptr;
    MockExam *m_mockExam = nullptr;
    BankSelectPage *m_bankSelectPage = nullptr;
    PracticePage *m_practicePage = nullptr;
    KeyboardSetPage *m_keyboardSetPage = nullptr;
    WebPane *m_wbMainPage = nullptr;
    WebLinks *m_webLinks = nullptr;
    TrayMenu *m_tray = nullptr;
    SchoolLoginPage *m_schoolLogin = nullptr;
    SchoolManagePage *m_schoolManage = nullptr;
    QPointer<QWidget> m_examWindow;
    QPointer<QWidget> m_trayDialog;
    bool m_painted = false;
    bool m_openSchoolHome = false; // the school's home page is opened after the first paint
    bool m_quietWebAddress = false; // that opening refuses a bad address without a box
    void openSchoolHomeAtStart();
    QPointer<QWidget> m_simulation; // the simulation exam window while it is open
    EmpInfoPage *m_empInfoPage = nullptr;
    GradeQueryPage *m_gradeQueryPage = nullptr;
    LearningPages *m_learningPages = nullptr;
};
