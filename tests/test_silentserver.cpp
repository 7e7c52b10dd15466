// Every server call of the windows against a server that accepts, completes TLS and never
// answers: the window's event loop keeps running throughout (a timer every 20 ms; the longest
// gap is measured and bounded), the control that asked shows that it waits, and the usual
// message follows when the call gives up.
#include "common/HubFixture.h"
#include "common/MainWindow.h"
#include "common/SilentServer.h"
#include "core/AppContext.h"
#include "shell/TfrmMain.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "school/EmpInfoPage.h"
#include "school/Remote.h"
#include "school/RemoteClient.h"
#include "school/SchoolLoginPage.h"
#include "school/SchoolManagePage.h"
#include "school/TfrmOpinionFeedback.h"
#include "ui/BusyControl.h"
#include "wire/CommandText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

const QString School = u"甲驾校"_qs;
const QString Password = u"silent-test-password"_qs;
// The time-outs of the trainer in these tests (the installation's settings).
constexpr int TimeoutMs = 1500;
// A call made on the window's thread would stall it for a whole time-out; the bound sits well
// below that, and well above what a loaded machine's scheduling adds to a 20 ms tick (the
// measured stalls are printed: about 20-27 ms between ticks on an idle machine, that is a few
// ms of the window's own work; the aim is under 100 ms).
constexpr qint64 LongestStallMs = TimeoutMs / 3;

QStringList boxes()
{
    QStringList out;
    for (const auto &s : MessageBox::takeShown())
        out << MessageBox::kindName(s.kind) + u':' + s.text;
    return out;
}

struct Measured
{
    qint64 longestGap = 0;  // ms between two ticks of a 20 ms timer
    bool busyAfterClick = false;
    bool busyAtEnd = true;
    QStringList boxes;
};

// Runs the window's event loop with a 20 ms timer; act runs from the loop (its own time
// counts); the loop ends when the boxes shown reach expected, or after the time-out.
Measured measure(QWidget *control, const std::function<void()> &act, int expected)
{
    Measured m;
    MessageBox::takeShown();
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        m.longestGap = std::max(m.longestGap, now - last);
        last = now;
        for (const auto &s : MessageBox::takeShown())
            m.boxes << MessageBox::kindName(s.kind) + u':' + s.text;
        if (m.boxes.size() >= expected || now > 6 * TimeoutMs) loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        act();
        m.busyAfterClick = BusyControl::isBusy(control);
    });
    tick.start();
    loop.exec();
    m.busyAtEnd = BusyControl::isBusy(control);
    qInfo("longest stall of the window's thread: %lld ms", qint64(m.longestGap));
    return m;
}

} // namespace

class TestSilentServer : public QObject
{
    Q_OBJECT

    HubFixture hub;
    std::unique_ptr<SilentServer> silent;

    // Points the remote calls of this process at the silent server.
    void useSilent(const QString &folder)
    {
        QVERIFY(hub.writeInstall(folder, silent->port()));
        IniFile ini(QDir(folder).filePath(u"Install.ini"_qs));
        ini.writeInteger(ServerSection, u"ConnectTimeout"_qs, TimeoutMs);
        ini.writeInteger(ServerSection, u"ReplyTimeout"_qs, TimeoutMs);
        ChooseServer(ini);
    }
    // A main window whose server is the silent one.
    std::unique_ptr<MainWindow> window()
    {
        auto m = std::make_unique<MainWindow>();
        if (!m->built()) return nullptr;
        useSilent(m->dir.path());
        m->start();
        MessageBox::takeShown();
        return m;
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBox::setRecording(true);
        QVERIFY(hub.start());
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, School, u"--area"_qs, u"2"_qs,
                            u"--city"_qs, u"城东"_qs}),
                 0);
        QCOMPARE(hub.admin({u"add-user"_qs, u"--login"_qs, u"s-user"_qs, u"--school"_qs, School},
                           Password.toUtf8() + '\n'),
                 0);
        silent = std::make_unique<SilentServer>(hub.certificatePath(), hub.keyPath());
        QVERIFY(silent->usable());
    }
    void init() { MessageBox::setRecording(true); }

    void schoolLogin()
    {
        auto m = window();
        QVERIFY(m);
        m->w->drvSchoolBackend();
        SchoolLoginPage *login = m->w->schoolLoginPage();
        login->edtSchoolUserName()->setText(u"s-user"_qs);
        login->edtSchoolUserPassword()->setText(Password);
        auto *button = m->find<QPushButton>(u"btnSchoolLogin"_qs);
        const int handshakes = silent->handshakes();
        const Measured r = measure(button, [&] { QTest::mouseClick(button, Qt::LeftButton); }, 2);
        QVERIFY(silent->handshakes() > handshakes); // TLS completed, then nothing
        QVERIFY(r.busyAfterClick);
        QVERIFY(!r.busyAtEnd);
        QCOMPARE(r.boxes, (QStringList{u"error:"_qs + CommandFailedText,
                                       u"warning:连接服务器操作失败，请检查网络！"_qs}));
        QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
        QCOMPARE(m->currentPage(), u"tsSchoolLogin"_qs);
    }

    void backendCallsKeepTheRowsOnShow()
    {
        auto m = std::make_unique<MainWindow>();
        QVERIFY(m->built());
        QVERIFY(hub.useFrom(m->dir.path()));
        m->start();
        // One learner's grade on the real server, listed there.
        TClientDataSet cds;
        QVERIFY(ExecRemote(
            cds,
            CommandText::build(u"proc_Insert_SchoolEmpGrade"_qs,
                               {QString(), u"110101200001011234"_qs, u"张三"_qs, u"男"_qs,
                                u"13800000000"_qs, qint64(20), u"某路"_qs, QString(), School,
                                u"科目一"_qs, qint64(1200), qint64(96),
                                QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs)}),
            u"Execute"_qs, false));
        m->w->drvSchoolBackend();
        m->w->schoolLoginPage()->edtSchoolUserName()->setText(u"s-user"_qs);
        m->w->schoolLoginPage()->edtSchoolUserPassword()->setText(Password);
        m->click(u"btnSchoolLogin"_qs);
        QCOMPARE(m->currentPage(), u"tsSchoolManage"_qs);
        SchoolManagePage *page = m->w->schoolManagePage();
        m->click(u"btnQueryGradeB"_qs);
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 1);
        boxes();

        // Now the server stops answering.
        useSilent(m->dir.path());
        auto *query = m->find<QPushButton>(u"btnQueryGradeB"_qs);
        Measured r = measure(query, [&] { QTest::mouseClick(query, Qt::LeftButton); }, 1);
        QVERIFY(r.busyAfterClick);
        QVERIFY(!r.busyAtEnd);
        QCOMPARE(r.boxes, QStringList{u"error:"_qs + NoAnswerText});
        QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
        QCOMPARE(page->dbgGradeDataB()->rowCount(), 1); // the rows on show stay
        QCOMPARE(page->dbgGradeDataB()->item(0, 1)->text(), u"张三"_qs);

        const QString who = u"\n姓名：张三\n身份证号：110101200001011234"_qs;
        const struct
        {
            const char16_t *button;
            const char16_t *question;
            const char16_t *failure;
        } calls[] = {
            {u"btnDeleteGradeB", u"question:是否要删除以下学员所有成绩：",
             u"information:成绩删除失败！"},
            {u"btnResetKeyB", u"question:是否要重置以下学员的密钥：",
             u"information:学员密钥重置失败！"},
            {u"btnRemoveEmpB", u"question:是否要删除以下学员及其在本驾校的所有成绩：",
             u"information:学员删除失败！"},
        };
        for (const auto &c : calls) {
            auto *button = m->find<QPushButton>(QString::fromUtf16(c.button));
            QVERIFY(button && button->isEnabled());
            MessageBox::queueAnswer(MessageBox::Answer::Yes);
            r = measure(button, [&] { QTest::mouseClick(button, Qt::LeftButton); }, 2);
            QVERIFY2(r.busyAfterClick, qPrintable(QString::fromUtf16(c.button)));
            QVERIFY(!r.busyAtEnd);
            QCOMPARE(r.boxes, (QStringList{QString::fromUtf16(c.question) + who,
                                           QString::fromUtf16(c.failure)}));
            QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
            QCOMPARE(page->dbgGradeDataB()->rowCount(), 1);
        }

        // Signing out does not wait for the server, and leaves no filter behind.
        page->findChild<QLineEdit *>(u"edtEmpIDB"_qs)->setText(u"1101"_qs);
        auto *logout = m->find<QPushButton>(u"btnLogoutB"_qs);
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(logout, Qt::LeftButton);
        QVERIFY(took.elapsed() < LongestStallMs);
        QCOMPARE(m->currentPage(), u"tsSchoolLogin"_qs);
        QVERIFY(page->findChild<QLineEdit *>(u"edtEmpIDB"_qs)->text().isEmpty());
        QVERIFY(boxes().isEmpty());
    }

    void feedback()
    {
        auto m = window();
        QVERIFY(m);
        m->w->miShowMainFormClick(u"意见反馈(&O)"_qs);
        auto *f = m->w->findChild<TfrmOpinionFeedback *>();
        QVERIFY(f);
        f->edtTitle()->setText(u"慢"_qs);
        f->memContent()->setPlainText(u"很慢"_qs);
        auto *save = f->findChild<QPushButton *>(u"btnSave"_qs);
        const Measured r = measure(save, [&] { QTest::mouseClick(save, Qt::LeftButton); }, 1);
        QVERIFY(r.busyAfterClick);
        QVERIFY(!r.busyAtEnd);
        QCOMPARE(r.boxes, QStringList{u"error:"_qs + CommandFailedText});
        QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
        QVERIFY(f->isVisible()); // nothing typed is lost
        f->close();
    }

    void registrationLink()
    {
        auto m = window();
        QVERIFY(m);
        m->w->drvSchoolBackend();
        auto *link = m->find<QLabel>(u"urllblBuy"_qs);
        const Measured r =
            measure(link, [&] { m->w->schoolLoginPage()->urllblBuyClick(); }, 1);
        QVERIFY(r.busyAfterClick);
        QVERIFY(!r.busyAtEnd);
        QCOMPARE(r.boxes, QStringList{u"information:没有联网！"_qs});
        QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
    }

    void profileVisitAndSubmit()
    {
        auto m = window();
        QVERIFY(m);
        // The visit: the page is there at once, the lists wait for the copy of the school list.
        auto *province = m->find<QComboBox>(u"cbProvince"_qs);
        Measured r = measure(province, [&] { m->w->ShowSection(u"学员信息"_qs); }, 0);
        QCOMPARE(m->currentPage(), u"tsEmpInfo"_qs);
        QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
        QVERIFY(!province->isEnabled());
        QVERIFY(m->w->remote()->pending() > 0);
        QVERIFY(m->w->remote()->waitIdle());
        QVERIFY(!province->isEnabled());
        QVERIFY(m->find<QLabel>(u"lblSchoolOffline"_qs)->isVisible());

        m->find<QLineEdit>(u"edtEmpName"_qs)->setText(u"李四"_qs);
        m->find<QLineEdit>(u"edtEmpID"_qs)->setText(u"110101200001011232"_qs);
        auto *refer = m->find<QPushButton>(u"btnEmpRefer"_qs);
        r = measure(refer, [&] { QTest::mouseClick(refer, Qt::LeftButton); }, 1);
        QVERIFY(r.busyAfterClick);
        QVERIFY(!r.busyAtEnd);
        QCOMPARE(r.boxes, QStringList{u"information:提交成功！"_qs});
        QVERIFY2(r.longestGap < LongestStallMs, qPrintable(QString::number(r.longestGap)));
        QCOMPARE(m->ctx->DriverInfo.Name, u"李四"_qs); // stored before the server was asked
    }

    // With a school chosen and the server silent, the window paints before anything reaches
    // the server; the school list's copy and the school's home page follow.
    void theWindowPaintsBeforeAnyServerCall()
    {
        MainWindow m;
        QVERIFY(m.built());
        useSilent(m.dir.path());
        IniFile(m.settingsPath())
            .writeStrings(u"DriverInfo"_qs,
                          {{u"Name"_qs, u"张三"_qs},
                           {u"SchoolName"_qs, School},
                           {u"SchoolURL"_qs, QStringLiteral("http://127.0.0.1:%1/")
                                                 .arg(HubFixture::closedPort())}});
        m.ctx = std::make_unique<AppContext>(m.dir.path());
        QVERIFY(m.ctx->dmMain.DataModuleCreate());
        const int before = silent->connections();
        m.w = std::make_unique<TfrmMain>(*m.ctx);
        struct Order : QObject
        {
            QStringList events;
            const SilentServer *server = nullptr;
            int before = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint && !events.contains(u"paint"_qs)) {
                    if (server->connections() > before) events << u"server call"_qs;
                    events << u"paint"_qs;
                }
                return false;
            }
        } order;
        order.server = silent.get();
        order.before = before;
        m.w->installEventFilter(&order);
        m.w->resize(1020, 760);
        m.w->show();
        QTRY_VERIFY_WITH_TIMEOUT(silent->connections() > before, 10000);
        if (!order.events.contains(u"server call"_qs)) order.events << u"server call"_qs;
        QCOMPARE(order.events, (QStringList{u"paint"_qs, u"server call"_qs}));
        QVERIFY(m.w->remote()->waitIdle());
        m.w->removeEventFilter(&order);
    }

    void closingTheWindowDoesNotWaitForAPendingCall()
    {
        auto m = window();
        QVERIFY(m);
        m->w->miShowMainFormClick(u"意见反馈(&O)"_qs);
        auto *f = m->w->findChild<TfrmOpinionFeedback *>();
        QVERIFY(f);
        f->edtTitle()->setText(u"慢"_qs);
        f->memContent()->setPlainText(u"很慢"_qs);
        QTest::mouseClick(f->findChild<QPushButton *>(u"btnSave"_qs), Qt::LeftButton);
        QTest::qWait(100); // the call is waiting for the answer
        QCOMPARE(m->w->remote()->pending(), 1);
        QElapsedTimer took;
        took.start();
        m->close();
        qInfo("closing with a call under way: %lld ms", qint64(took.elapsed()));
        QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
        QTest::qWait(50);
        QVERIFY(boxes().isEmpty()); // nothing of the abandoned call is shown
    }
};

QTEST_MAIN(TestSilentServer)
#include "test_silentserver.moc"
