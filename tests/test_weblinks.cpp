#include "common/HubFixture.h"
#include "common/MainWindow.h"
#include "common/PageServer.h"
#include "core/Clock.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "wire/CommandText.h"
#include "school/Remote.h"
#include "school/SchoolLoginPage.h"
#include "school/SchoolManagePage.h"
#include "school/TGetExeVersionThread.h"
#include "school/TfrmOpinionFeedback.h"
#include "school/WebAddress.h"
#include "school/WebLinks.h"
#include "school/WebPane.h"
#include "shell/TfrmKeyboardSet.h"
#include "shell/TrayMenu.h"

#include <QAction>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Outcome = TGetExeVersionThread::Outcome;

namespace {

const QString School = u"甲驾校"_qs;
const QString Password = u"it's a secret"_qs;

// Every address handed to the browser.
QStringList g_opened;

QStringList boxes()
{
    QStringList out;
    for (const auto &s : MessageBox::takeShown())
        out << MessageBox::kindName(s.kind) + u':' + s.text;
    return out;
}

} // namespace

class TestWebLinks : public QObject
{
    Q_OBJECT

    HubFixture hub;

    bool setUrl(const QString &name, const QString &address)
    {
        return hub.admin({u"set-url"_qs, name, address}) == 0;
    }

    // The main window over this server, shown and painted.
    void start(MainWindow &m)
    {
        QVERIFY(m.built());
        QVERIFY(hub.writeInstall(m.dir.path()));
        m.start();
        QTRY_VERIFY(m.w->webLinks()->started());
        settle(m);
        MessageBox::takeShown(); // the home page's lookup
    }

    static void settle(MainWindow &m)
    {
        m.w->webLinks()->waitForWorkers();
        QApplication::processEvents();
        QApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        WebAddress::setOpener([](const QUrl &url) {
            g_opened << url.toString();
            return true;
        });
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, School, u"--area"_qs, u"2"_qs,
                            u"--city"_qs, u"广州"_qs}),
                 0);
        QCOMPARE(hub.admin({u"add-user"_qs, u"--login"_qs, u"a-user"_qs, u"--school"_qs, School},
                           Password.toUtf8() + '\n'),
                 0);
        QVERIFY(hub.start());
    }

    void init()
    {
        MessageBox::setRecording(true);
        g_opened.clear();
        Clock::setFixed({});
    }

    void addressesOpenedOnlyWhenHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << u"https://a.example/x?y=1"_qs << u"https://a.example/x?y=1"_qs;
        QTest::newRow("http upper case") << u"HTTP://a.example/"_qs << u"http://a.example/"_qs;
        QTest::newRow("no scheme") << u"www.a.example/dl"_qs << u"http://www.a.example/dl"_qs;
        QTest::newRow("host and port") << u"localhost:8080/x"_qs << u"http://localhost:8080/x"_qs;
        QTest::newRow("blanks around") << u"  a.example  "_qs << u"http://a.example"_qs;
        QTest::newRow("javascript") << u"javascript:alert(1)"_qs << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_qs << QString();
        QTest::newRow("ftp") << u"ftp://a.example/"_qs << QString();
        QTest::newRow("mail") << u"mailto:a@a.example"_qs << QString();
        QTest::newRow("no host") << u"http://"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void addressesOpenedOnlyWhenHttp()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QCOMPARE(WebAddress::openInBrowser(address), !opened.isEmpty());
        QCOMPARE(g_opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    void versionsCompareByNumbers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("called");
        QTest::addColumn<Outcome>("atStart");
        QTest::addColumn<Outcome>("asked");
        QTest::newRow("V9.26") << u"V9.26"_qs << true << Outcome::OfferNewer << Outcome::OfferNewer;
        QTest::newRow("V10.0") << u"V10.0"_qs << true << Outcome::OfferNewer << Outcome::OfferNewer;
        QTest::newRow("V9.3 is older")
            << u"V9.3"_qs << true << Outcome::Nothing << Outcome::UpToDate;
        QTest::newRow("same") << u"V9.25"_qs << true << Outcome::Nothing << Outcome::UpToDate;
        QTest::newRow("same, more zeros")
            << u"v9.25.0"_qs << true << Outcome::Nothing << Outcome::UpToDate;
        QTest::newRow("older") << u"V8.99"_qs << true << Outcome::Nothing << Outcome::UpToDate;
        QTest::newRow("no row") << QString() << true << Outcome::Nothing << Outcome::UpToDate;
        QTest::newRow("no number") << u"new"_qs << true << Outcome::Nothing << Outcome::UpToDate;
        QTest::newRow("no network")
            << QString() << false << Outcome::Nothing << Outcome::OpenUpdatePage;
    }
    void versionsCompareByNumbers()
    {
        QFETCH(QString, server);
        QFETCH(bool, called);
        QTEST(TGetExeVersionThread::judge(1, called, server), "atStart");
        QTEST(TGetExeVersionThread::judge(2, called, server), "asked");
    }

    void theSecondLookupUsesTheCacheAndNoNetworkIsSaid()
    {
        QVERIFY(setUrl(u"SoftUpdateURL"_qs, u"https://dl.example/one"_qs));
        MainWindow m;
        start(m);
        m.w->OpenNamedURL(u"SoftUpdateURL"_qs);
        settle(m);
        QCOMPARE(g_opened, QStringList{u"https://dl.example/one"_qs});
        // The server now has another address; the program asks it no more.
        QVERIFY(setUrl(u"SoftUpdateURL"_qs, u"https://dl.example/two"_qs));
        m.w->OpenNamedURL(u"SoftUpdateURL"_qs);
        settle(m);
        QCOMPARE(g_opened,
                 (QStringList{u"https://dl.example/one"_qs, u"https://dl.example/one"_qs}));
        QCOMPARE(m.ctx->URLInfo.get(u"SoftUpdateURL"_qs), u"https://dl.example/one"_qs);

        // An address the server does not have, then the server down: "没有联网！", nothing kept.
        boxes();
        m.w->OpenNamedURL(u"VideoTeachURL"_qs);
        settle(m);
        QCOMPARE(boxes(), QStringList{u"information:没有联网！"_qs});
        hub.stop();
        m.w->OpenNamedURL(u"StudyGameURL"_qs);
        settle(m);
        QCOMPARE(boxes(), QStringList{u"information:没有联网！"_qs});
        QVERIFY(m.ctx->URLInfo.get(u"StudyGameURL"_qs).isEmpty());
        QCOMPARE(m.currentPage(), u"tsMainPage"_qs);
        QVERIFY(hub.start());
    }

    void serverAddressesThatAreNotWebAreRefused()
    {
        QVERIFY(setUrl(u"StudyGameURL"_qs, u"javascript:alert(1)"_qs));
        QVERIFY(setUrl(u"SoftUpdateURL"_qs, u"file:///etc/passwd"_qs));
        MainWindow m;
        start(m);
        boxes();
        m.w->OpenNamedURL(u"StudyGameURL"_qs);
        settle(m);
        m.w->OpenNamedURL(u"SoftUpdateURL"_qs);
        settle(m);
        QCOMPARE(boxes(), (QStringList{u"warning:网址无效，无法打开！"_qs,
                                       u"warning:网址无效，无法打开！"_qs}));
        QVERIFY(g_opened.isEmpty());
        QVERIFY(m.find<QWidget>(u"wbMainPage"_qs)->isHidden());
    }

    void nothingReachesTheServerBeforeTheFirstPaint()
    {
        MainWindow m;
        QVERIFY(hub.writeInstall(m.dir.path()));
        m.ctx = std::make_unique<AppContext>(m.dir.path());
        m.ctx->dmMain.DataModuleCreate();
        m.w = std::make_unique<TfrmMain>(*m.ctx);
        m.w->OpenNamedURL(u"WebSchoolURL"_qs);
        QVERIFY(!m.w->webLinks()->started());
        QCOMPARE(m.w->webLinks()->running(), 0);
        m.w->resize(1020, 760);
        m.w->show();
        QTRY_VERIFY(m.w->webLinks()->started());
    }

    void aLateAnswerDoesNotDragTheLearnerAway()
    {
        QVERIFY(setUrl(u"StudyGameURL"_qs, u"http://127.0.0.1:9/game"_qs));
        MainWindow m;
        start(m);
        m.w->clickEntry(u"学车游戏"_qs);
        // The learner moves on before the answer is handled.
        m.w->clickEntry(u"题库选择"_qs);
        settle(m);
        QCOMPARE(m.currentPage(), u"tsSelectCarType"_qs);
        QVERIFY(m.find<QWidget>(u"wbMainPage"_qs)->isHidden());
        QVERIFY(boxes().isEmpty());
        // Asking again drops the earlier question too: only the last one is shown.
        m.w->OpenNamedURL(u"VideoTeachURL"_qs);
        m.w->OpenNamedURL(u"StudyGameURL"_qs);
        settle(m);
        QVERIFY(boxes().isEmpty()); // the failed video lookup was superseded
        QCOMPARE(m.currentPage(), u"tsMainPage"_qs);
    }

    void theWebViewShowsTheHomePage()
    {
        PageServer page("<html><body style='background:#cfe'><h1>portal</h1></body></html>");
        QVERIFY(setUrl(u"WebSchoolURL"_qs, page.url()));
        MainWindow m;
        QVERIFY(hub.writeInstall(m.dir.path()));
        m.start();
        auto *web = m.find<WebPane>(u"wbMainPage"_qs);
        QSignalSpy loaded(web, &WebPane::loadFinished);
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(m.currentPage(), u"tsMainPage"_qs);
        QVERIFY(web->isVisible());
        QVERIFY(m.find<QWidget>(u"imgMainPage"_qs)->isHidden());
        QCOMPARE(web->address(), QUrl(page.url()));
        // "首页" again: the picture first, then the page.
        m.w->ShowWebPage(false, {});
        QVERIFY(web->isHidden());
        QVERIFY(m.find<QWidget>(u"imgMainPage"_qs)->isVisible());
        QVERIFY(setUrl(u"WebSchoolURL"_qs, QString()));
    }

    // A school's page that cannot be reached never shows the browser's error page: the home
    // picture stays, with a line and its "重试" link.
    void aFailedPageKeepsTheHomePicture()
    {
        MainWindow m;
        QVERIFY(m.built());
        QVERIFY(hub.writeInstall(m.dir.path()));
        const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(HubFixture::closedPort());
        IniFile(m.settingsPath())
            .writeStrings(u"DriverInfo"_qs, {{u"SchoolName"_qs, School}, {u"SchoolURL"_qs, closed}});
        m.start();
        m.w->webLinks()->questionTimer()->stop(); // the start-up version check is not this test's
        auto *web = m.find<WebPane>(u"wbMainPage"_qs);
        QSignalSpy loaded(web, &WebPane::loadFinished);
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(m.currentPage(), u"tsMainPage"_qs);
        QVERIFY(web->isHidden());
        QVERIFY(m.find<QWidget>(u"imgMainPage"_qs)->isVisible());
        auto *note = m.find<QLabel>(u"lblWebNote"_qs);
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(u"重试"_qs));
        QVERIFY(boxes().isEmpty());
        // "重试" tries again, and fails the same way.
        Q_EMIT note->linkActivated(u"retry"_qs);
        QVERIFY(note->isHidden());
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.last().first().toBool(), false);
        QVERIFY(note->isVisible() && web->isHidden());
    }

    // An address of the school that is no web address: no box at start, the picture stays;
    // the box comes when the learner clicks the entry.
    void aSchoolAddressThatIsNoWebAddressSaysSoOnlyWhenAskedFor()
    {
        MainWindow m;
        QVERIFY(m.built());
        QVERIFY(hub.writeInstall(m.dir.path()));
        IniFile(m.settingsPath())
            .writeStrings(u"DriverInfo"_qs,
                          {{u"SchoolName"_qs, School}, {u"SchoolURL"_qs, u"ftp://school.example/"_qs}});
        m.start();
        m.w->webLinks()->questionTimer()->stop();
        QVERIFY(boxes().isEmpty());
        QVERIFY(m.find<QWidget>(u"imgMainPage"_qs)->isVisible());
        m.clickMenu(u"驾校首页"_qs);
        QCOMPARE(boxes(), QStringList{u"warning:网址无效，无法打开！"_qs});
    }

    void askedVersionCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("newer") << u"V10.0"_qs
                               << QStringList{u"question:发现本软件有新版本，是否下载新版本！"_qs};
        QTest::newRow("same") << u"V9.25"_qs
                              << QStringList{u"information:本软件已经是最新版本！"_qs};
        QTest::newRow("older") << u"V9.3"_qs
                               << QStringList{u"information:本软件已经是最新版本！"_qs};
    }
    void askedVersionCheck()
    {
        QFETCH(QString, version);
        QCOMPARE(hub.admin({u"set-version"_qs, version}), 0);
        QVERIFY(setUrl(u"SoftUpdateURL"_qs, u"https://dl.example/new"_qs));
        MainWindow m;
        start(m);
        m.w->webLinks()->questionTimer()->stop(); // the start-up check is not this test's
        boxes();
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.w->miShowMainFormClick(u"软件更新(&U)"_qs);
        settle(m);
        settle(m);
        QTEST(boxes(), "shown");
        QCOMPARE(g_opened,
                 version == u"V10.0" ? QStringList{u"https://dl.example/new"_qs} : QStringList());
    }

    void theStartUpQuestionWaitsForTheExam()
    {
        QCOMPARE(hub.admin({u"set-version"_qs, u"V9.26"_qs}), 0);
        MainWindow m;
        start(m);
        QTimer *timer = m.w->webLinks()->questionTimer();
        QTRY_VERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 3000);
        m.w->examRun()->begin();
        m.w->webLinks()->questionTimerTimeout();
        QVERIFY(boxes().isEmpty());
        QVERIFY(timer->isActive());
        m.w->examRun()->end();
        MessageBox::queueAnswer(MessageBox::Answer::No);
        m.w->webLinks()->questionTimerTimeout();
        QCOMPARE(boxes(), QStringList{u"question:发现本软件有新版本，是否下载新版本！"_qs});
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(hub.admin({u"set-version"_qs, u"V9.25"_qs}), 0);
    }

    void feedbackNeedsTitleAndContentAndIsSentAsTyped()
    {
        MainWindow m;
        start(m);
        m.w->miShowMainFormClick(u"意见反馈(&O)"_qs);
        auto *f = m.w->findChild<TfrmOpinionFeedback *>();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), u"意见反馈"_qs);
        const int before = hub.storeCount(u"SELECT count(*) FROM Feedback"_qs);
        f->edtTitle()->setText(u"   "_qs);
        f->memContent()->setPlainText(u"内容"_qs);
        QTest::mouseClick(f->findChild<QPushButton *>(u"btnSave"_qs), Qt::LeftButton);
        QCOMPARE(boxes(), QStringList{u"warning:标题和内容不能为空，请重新输入！"_qs});
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Feedback"_qs), before);
        f->edtTitle()->setText(u" it's slow "_qs);
        f->memContent()->setPlainText(u" 第二行\n很慢 "_qs);
        QTest::mouseClick(f->findChild<QPushButton *>(u"btnSave"_qs), Qt::LeftButton);
        m.settle();
        QCOMPARE(boxes(), QStringList{u"information:提交成功！"_qs});
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Feedback WHERE Title = ' it''s slow ' AND "
                                "Content = ' 第二行\n很慢 '"_qs),
                 1);
        QVERIFY(f->isVisible()); // stays open
        f->close();
    }

    // The editor takes no more than the server accepts, and counts what it holds.
    void feedbackIsLimitedInTheEditorWithACount()
    {
        MainWindow m;
        start(m);
        m.w->miShowMainFormClick(u"意见反馈(&O)"_qs);
        auto *f = m.w->findChild<TfrmOpinionFeedback *>();
        QVERIFY(f);
        auto *count = f->findChild<QLabel *>(u"lblCount"_qs);
        QVERIFY(count && count->isVisible());
        QCOMPARE(count->text(), u"0/10000字"_qs);
        f->memContent()->setPlainText(QString(25000, u'慢')); // past the server's limit
        QCOMPARE(f->memContent()->toPlainText().size(), TfrmOpinionFeedback::ContentLimit);
        QCOMPARE(count->text(), u"10000/10000字"_qs);
        f->edtTitle()->setText(u"很长"_qs);
        QTest::mouseClick(f->findChild<QPushButton *>(u"btnSave"_qs), Qt::LeftButton);
        m.settle();
        QCOMPARE(boxes(), QStringList{u"information:提交成功！"_qs});
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Feedback WHERE Title = '很长' AND "
                                "length(Content) = 10000"_qs),
                 1);
        f->close();
    }

    void schoolLoginWithAQuoteProposesTheLastMonth()
    {
        MainWindow m;
        start(m);
        QVERIFY(!m.w->schoolLoginPage()); // made on first use
        m.w->ShowSection(u"学员信息"_qs);
        m.clickMenu(u"驾校后台"_qs);
        QCOMPARE(m.currentPage(), u"tsSchoolLogin"_qs);
        SchoolLoginPage *login = m.w->schoolLoginPage();
        login->edtSchoolUserName()->setText(u"a-user"_qs);
        login->edtSchoolUserPassword()->setText(u"  "_qs);
        m.click(u"btnSchoolLogin"_qs);
        QCOMPARE(boxes(), QStringList{u"warning:请输入驾校ID和密码！"_qs});
        login->edtSchoolUserPassword()->setText(u"wrong'one"_qs);
        m.click(u"btnSchoolLogin"_qs);
        QCOMPARE(boxes(), QStringList{u"warning:驾校ID验证失败！"_qs});
        QVERIFY(m.ctx->SchoolInfo.UserID.isEmpty());

        Clock::setFixed(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
        login->edtSchoolUserPassword()->setText(Password);
        m.click(u"btnSchoolLogin"_qs);
        QVERIFY(boxes().isEmpty());
        QCOMPARE(m.currentPage(), u"tsSchoolManage"_qs);
        QCOMPARE(m.ctx->SchoolInfo.SchoolName, School);
        QCOMPARE(m.ctx->SchoolInfo.UserID, u"a-user"_qs);
        QCOMPARE(m.w->schoolManagePage()->dtpStartDateB()->date(), QDate(2024, 2, 29));
        QCOMPARE(m.w->schoolManagePage()->dtpEndDateB()->date(), QDate(2024, 3, 31));
        // The menu entry now leads to the backend.
        m.clickMenu(u"个人信息"_qs);
        m.clickMenu(u"驾校后台"_qs);
        QCOMPARE(m.currentPage(), u"tsSchoolManage"_qs);
        SetSessionToken({});
    }

    void deleteUsesTheQueriedPeriodAndAnExpiredSessionLogsOut()
    {
        // One learner with a grade uploaded 40 days ago and one uploaded yesterday.
        auto upload = [](int daysAgo) {
            TClientDataSet cds;
            const QString when =
                QDateTime::currentDateTime().addDays(-daysAgo).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
            return ExecRemote(
                cds,
                CommandText::build(u"proc_Insert_SchoolEmpGrade"_qs,
                                   {QString(), u"110101200001011234"_qs, u"张三"_qs, u"男"_qs,
                                    u"13800000000"_qs, qint64(20), u"某路"_qs, QString(), School,
                                    u"科目一"_qs, qint64(1200), qint64(96), when}),
                u"Execute"_qs, false);
        };
        MainWindow m;
        start(m);
        QVERIFY(upload(40));
        QVERIFY(upload(1));
        // Upload times are UTC.
        QVERIFY(hub.storeRows(u"UPDATE SchoolEmpGrade SET UploadTime = strftime('%Y-%m-%d "
                              "%H:%M:%S', 'now', '-40 days') WHERE GradeID = "
                              "(SELECT min(GradeID) FROM SchoolEmpGrade)"_qs)
                    .isEmpty());
        m.w->ShowSection(u"学员信息"_qs);
        m.clickMenu(u"驾校后台"_qs);
        m.w->schoolLoginPage()->edtSchoolUserName()->setText(u"a-user"_qs);
        m.w->schoolLoginPage()->edtSchoolUserPassword()->setText(Password);
        m.click(u"btnSchoolLogin"_qs);
        SchoolManagePage *page = m.w->schoolManagePage();
        QVERIFY(!m.find<QPushButton>(u"btnDeleteGradeB"_qs)->isEnabled());
        page->dtpStartDateB()->setDate(QDate::currentDate().addDays(-10));
        m.click(u"btnQueryGradeB"_qs);
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 1);
        QCOMPARE(page->dbgGradeDataB()->item(0, 1)->text(), u"张三"_qs);
        QCOMPARE(page->dbgGradeDataB()->item(0, 6)->text(), u"1/1"_qs);
        QVERIFY(m.find<QPushButton>(u"btnDeleteGradeB"_qs)->isEnabled());
        boxes();

        // The pickers now cover both grades; the delete keeps to the period on show.
        page->dtpStartDateB()->setDate(QDate::currentDate().addDays(-60));
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.click(u"btnDeleteGradeB"_qs);
        QCOMPARE(boxes(),
                 (QStringList{u"question:是否要删除以下学员所有成绩：\n姓名：张三\n身份证号："
                              "110101200001011234"_qs,
                              u"warning:成绩删除成功！"_qs}));
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 1); // the older grade is still there
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade"_qs), 1);

        // The server forgets the session: back to the login page, not a failure each time.
        QVERIFY(hub.storeRows(u"UPDATE Session SET Expires = 0"_qs).isEmpty());
        m.click(u"btnQueryGradeB"_qs);
        QCOMPARE(boxes(), QStringList{u"warning:驾校登陆已失效，请重新登陆！"_qs});
        QCOMPARE(m.currentPage(), u"tsSchoolLogin"_qs);
        QVERIFY(m.ctx->SchoolInfo.UserID.isEmpty());
        m.clickMenu(u"驾校后台"_qs);
        QCOMPARE(m.currentPage(), u"tsSchoolLogin"_qs);
    }

    void aLearnerKeyIsResetTheLearnerRemovedAndTheSchoolSignsOut()
    {
        MainWindow m;
        start(m);
        TClientDataSet cds;
        QVERIFY(ExecRemote(
            cds,
            CommandText::build(u"proc_Insert_SchoolEmpGrade"_qs,
                               {QString(), u"110101199901015678"_qs, u"李四"_qs, u"女"_qs,
                                u"13900000000"_qs, qint64(26), u"某路"_qs, QString(), School,
                                u"科目四"_qs, qint64(900), qint64(92),
                                QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs)}),
            u"Execute"_qs, false));
        const QString keys =
            u"SELECT count(*) FROM LearnerKey WHERE EmpID = '110101199901015678'"_qs;
        QCOMPARE(hub.storeCount(keys), 1);
        m.w->drvSchoolBackend();
        m.w->schoolLoginPage()->edtSchoolUserName()->setText(u"a-user"_qs);
        m.w->schoolLoginPage()->edtSchoolUserPassword()->setText(Password);
        m.click(u"btnSchoolLogin"_qs);
        SchoolManagePage *page = m.w->schoolManagePage();
        page->findChild<QLineEdit *>(u"edtEmpIDB"_qs)->setText(u"110101199901015678"_qs);
        m.click(u"btnQueryGradeB"_qs);
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 1);
        boxes();

        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.click(u"btnResetKeyB"_qs);
        QCOMPARE(boxes(),
                 (QStringList{u"question:是否要重置以下学员的密钥：\n姓名：李四\n身份证号："
                              "110101199901015678"_qs,
                              u"information:学员密钥已重置！"_qs}));
        QCOMPARE(hub.storeCount(keys), 0);

        MessageBox::queueAnswer(MessageBox::Answer::No);
        m.click(u"btnRemoveEmpB"_qs);
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 1);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.click(u"btnRemoveEmpB"_qs);
        QCOMPARE(boxes().last(), u"warning:学员删除成功！"_qs);
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 0);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = "
                                "'110101199901015678'"_qs),
                 0);

        const int sessions = hub.storeCount(u"SELECT count(*) FROM Session"_qs);
        m.click(u"btnLogoutB"_qs);
        QCOMPARE(m.currentPage(), u"tsSchoolLogin"_qs);
        QVERIFY(m.ctx->SchoolInfo.UserID.isEmpty());
        QVERIFY(SessionToken().isEmpty());
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Session"_qs), sessions - 1);
        QVERIFY(boxes().isEmpty());
    }

    void theRegistrationLinkIsFetchedOnce()
    {
        QVERIFY(setUrl(u"SchoolIDRegisterURL"_qs, u"https://reg.example/"_qs));
        MainWindow m;
        start(m);
        m.w->drvSchoolBackend();
        m.w->schoolLoginPage()->urllblBuyClick();
        m.settle();
        QVERIFY(setUrl(u"SchoolIDRegisterURL"_qs, u"https://reg.example/other"_qs));
        m.w->schoolLoginPage()->urllblBuyClick();
        m.settle();
        QCOMPARE(g_opened, (QStringList{u"https://reg.example/"_qs, u"https://reg.example/"_qs}));
    }

    void trayEntries()
    {
        MainWindow m;
        start(m);
        TrayMenu *tray = m.w->trayMenu();
        QStringList captions;
        for (QAction *a : tray->pmIcon()->actions())
            if (!a->isSeparator()) captions << a->text();
        QCOMPARE(captions,
                 (QStringList{u"显示主窗体(&S)"_qs, u"键盘设置(&K)"_qs, u"意见反馈(&O)"_qs,
                              u"软件更新(&U)"_qs, u"Tolvane网(&T)"_qs, u"退出系统(&Q)"_qs}));
        // Without a tray (offscreen) the menu hangs from the header's button.
        QCOMPARE(tray->icon() == nullptr, !QSystemTrayIcon::isSystemTrayAvailable());
        if (!tray->icon()) {
            auto *button = m.find<QToolButton>(u"btnTrayMenu"_qs);
            QVERIFY(button && button->isVisible());
            QCOMPARE(button->menu(), tray->pmIcon());
            // The school's logo keeps clear of the button's corner.
            auto *logo = m.find<QLabel>(u"imgSchoolLogo"_qs);
            QVERIFY(logo);
            QVERIFY(!logo->geometry().intersects(button->geometry()));
        }

        // Key settings: one modal dialog.
        tray->item(u"miKeyBoardSet"_qs)->trigger();
        auto *keys = m.w->findChild<TfrmKeyboardSet *>();
        QVERIFY(keys && keys->isVisible() && keys->isModal());
        keys->close();
        QApplication::processEvents();

        // The update entry leaves a running exam's clock alone.
        m.w->examRun()->begin();
        tray->item(u"miSoftUpdate"_qs)->trigger();
        QVERIFY(m.w->examRun()->timer()->isActive());
        settle(m);
        QCOMPARE(boxes(), QStringList{u"information:本软件已经是最新版本！"_qs});

        // The quit from outside under a running exam asks first.
        MessageBox::queueAnswer(MessageBox::Answer::No);
        m.w->quitProgram();
        QCOMPARE(boxes(), QStringList{u"question:是否要退出系统！"_qs});
        QVERIFY(m.w->isVisible());
        m.w->examRun()->end();
        // So it does under an upload.
        m.ctx->beginBusy();
        MessageBox::queueAnswer(MessageBox::Answer::No);
        m.w->quitProgram();
        QCOMPARE(boxes(), QStringList{u"question:是否要退出系统！"_qs});
        QVERIFY(m.w->isVisible());
        m.ctx->endBusy();

        // The product site; without its address in Install.ini, said instead of nothing.
        m.ctx->URLInfo.setMainURL(QString());
        tray->item(u"miTogether"_qs)->trigger();
        QCOMPARE(boxes(), QStringList{u"information:没有联网！"_qs});
        QVERIFY(g_opened.isEmpty());
        m.ctx->URLInfo.setMainURL(u"tolvane.example"_qs);
        tray->item(u"miTogether"_qs)->trigger();
        QCOMPARE(g_opened, QStringList{u"http://tolvane.example"_qs});

        // An exam window open: it comes forward and is not closed from the tray.
        QWidget exam;
        exam.setWindowTitle(u"仿真考试"_qs);
        exam.show();
        m.w->hide();
        m.w->setExamWindow(&exam);
        QCOMPARE(m.w->frontWindow(), &exam);
        tray->item(u"miQuit"_qs)->trigger();
        QCOMPARE(boxes(), QStringList{u"information:正在进行仿真考试，请先退出考试！"_qs});
        QVERIFY(exam.isVisible());
        tray->item(u"miOpinionFeedback"_qs)->trigger();
        auto *feedback = exam.findChild<TfrmOpinionFeedback *>();
        QVERIFY(feedback && feedback->isVisible());
        feedback->close();
        exam.close();
        QCOMPARE(m.w->frontWindow(), m.w.get());
        tray->item(u"miShowMainForm"_qs)->trigger();
        QVERIFY(m.w->isVisible());

        // Quit without an exam: the quit question of the window.
        MessageBox::queueAnswer(MessageBox::Answer::No);
        tray->item(u"miQuit"_qs)->trigger();
        QCOMPARE(boxes(), QStringList{u"question:是否要退出系统！"_qs});
        QVERIFY(m.w->isVisible());
    }
};

QTEST_MAIN(TestWebLinks)
#include "test_weblinks.moc"
