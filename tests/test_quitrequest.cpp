// The quit request of a second copy, sent over the real local socket by the sender the program
// uses, while a mock exam, a simulation exam or a grade upload runs; the question is a real
// message box in its own loop, answered "是" or "否" by clicking its button.
#include "common/HubFixture.h"
#include "common/MainWindow.h"
#include "common/Tap.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "core/SingleInstance.h"
#include "exams/ExamRun.h"
#include "exams/TfrmMockExam.h"
#include "school/GradeQueryPage.h"
#include "shell/HeaderPanel.h"
#include "shell/SectionButton.h"
#include "shell/Startup.h"
#include "store/Query.h"
#include "ui/GuiMessageBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QLocalSocket>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

const QString QuitQuestion = u"是否要退出系统！"_qs;
const QString LearnerID = u"110101200001011232"_qs;
const QString School = u"甲驾校"_qs;

// Answers every real message box as it opens: the quit question as the test says, any other
// question "是", any other box "确定". Remembers what it saw while the quit question was up.
class Boxes : public QObject
{
public:
    explicit Boxes(MessageBox::Answer quitAnswer) : m_quitAnswer(quitAnswer)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(5);
    }

    QStringList texts;
    std::function<void(QMessageBox *)> whileQuitAsked; // runs before the answer is clicked
    int answerAfterMs = 0; // how long a box stays open before its answer
    std::function<void(QWidget *)> onModal;            // any other modal window, once

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("seen").toBool()) return;
        modal->setProperty("seen", true);
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (onModal) onModal(modal);
            return;
        }
        texts << box->text();
        QAbstractButton *button = box->button(QMessageBox::Ok);
        if (box->button(QMessageBox::Yes)) {
            const bool quit = box->text() == QuitQuestion;
            if (quit && whileQuitAsked) whileQuitAsked(box);
            button = box->button(quit && m_quitAnswer == MessageBox::Answer::No ? QMessageBox::No
                                                                              : QMessageBox::Yes);
        }
        if (!button) return;
        if (answerAfterMs == 0)
            button->click();
        else
            QTimer::singleShot(answerAfterMs, button, [button] { button->click(); });
    }

    MessageBox::Answer m_quitAnswer;
    QTimer m_poll;
};

// The second copy: SingleInstance::sendQuit on a thread of its own, as another process would
// call it (it waits for the running copy's answer).
class Sender
{
public:
    ~Sender()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    void send()
    {
        m_thread = std::thread([this] {
            m_accepted = SingleInstance::sendQuit();
            m_returned = true;
        });
    }
    bool returned() const { return m_returned; }
    // Whether the sender has its answer, waiting a while without running this thread's events
    // (so that an answer still to be written here could not be).
    bool answeredWithoutEvents() const
    {
        for (int i = 0; i < 600 && !m_returned; ++i) // the sender gives up after 3 s
            QThread::msleep(10);
        return m_returned && m_accepted;
    }
    bool accepted() const { return m_accepted; }

private:
    std::thread m_thread;
    std::atomic<bool> m_returned{false};
    std::atomic<bool> m_accepted{false};
};

void learnerIn(MainWindow &m, const QString &school = {})
{
    IniFile ini(m.settingsPath());
    ini.writeString(u"DriverInfo"_qs, u"ID"_qs, LearnerID);
    ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
    if (!school.isEmpty()) ini.writeString(u"DriverInfo"_qs, u"SchoolName"_qs, school);
}

// From here on every box is a real dialog.
void realBoxes()
{
    MessageBox::takeShown();
    MessageBox::setRecording(false);
    GuiMessageBox::install();
}

// Runs the application's own loop until the quit or the time-out; its exit code (-1: time-out).
int runApplication(int timeoutMs)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    watchdog.start(timeoutMs);
    const int code = QApplication::exec();
    // A quit posted on the way out (the last window closed) is not the next test's.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return code;
}

} // namespace

class TestQuitRequest : public QObject
{
    Q_OBJECT

    HubFixture hub;

private:
    // The scenarios, each with the answer "是" or "否".
    void duringAMockExam(bool yes)
    {
        MainWindow m;
        QVERIFY(m.built());
        learnerIn(m);
        m.start();
        SingleInstance guard;
        QVERIFY(guard.acquire());
        Startup::listen(guard, *m.w);
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.clickMenu(u"模拟考试"_qs);
        QVERIFY(m.w->examRun()->isRunning());

        realBoxes();
        Boxes boxes(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        Sender sender;
        bool senderAnsweredFirst = false;
        bool askedOverWindow = false;
        boxes.whileQuitAsked = [&](QMessageBox *box) {
            senderAnsweredFirst = sender.answeredWithoutEvents();
            askedOverWindow = box->parentWidget() && box->parentWidget()->window() == m.w.get();
        };
        sender.send();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(QuitQuestion), 10000);
        QTRY_VERIFY(sender.returned());
        QVERIFY(sender.accepted());
        QVERIFY(senderAnsweredFirst); // the sender was let go before the question was asked
        QVERIFY(askedOverWindow);
        QTest::qWait(50); // what the socket's ending brings, after the question
        QCOMPARE(boxes.texts, QStringList{QuitQuestion});
        if (yes) {
            QVERIFY(!m.w->isVisible());
        } else {
            // Nothing is lost: the exam runs on, on its page.
            QVERIFY(m.w->isVisible());
            QVERIFY(m.w->examRun()->isRunning());
            QVERIFY(m.w->examRun()->timer()->isActive());
            QCOMPARE(m.currentPage(), u"tsSubList"_qs);
        }
    }

    void duringASimulationExam(bool yes)
    {
        MainWindow m;
        QVERIFY(m.built());
        learnerIn(m);
        m.start();
        SingleInstance guard;
        QVERIFY(guard.acquire());
        Startup::listen(guard, *m.w);
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        m.clickMenu(u"仿真考试"_qs);
        m.click(u"btnStartMockExam"_qs);
        QPointer<TfrmMockExam> exam = TfrmMockExam::instance();
        QVERIFY(exam);
        auto *login = exam->findChild<QPushButton *>(u"btnMockExamLogin"_qs);
        QVERIFY(login);
        QTest::mouseClick(login, Qt::LeftButton);
        QVERIFY(m.w->examRun()->isRunning());
        QVERIFY(!m.w->isVisible() && exam->isVisible());

        realBoxes();
        Boxes boxes(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        Sender sender;
        bool senderAnsweredFirst = false;
        bool askedOverExam = false;
        boxes.whileQuitAsked = [&](QMessageBox *box) {
            senderAnsweredFirst = sender.answeredWithoutEvents();
            askedOverExam = box->parentWidget() && box->parentWidget()->window() == exam.data();
        };
        if (yes) {
            // "是" ends the application's loop: run it, as the program does.
            QTimer::singleShot(0, qApp, [&] { sender.send(); });
            QCOMPARE(runApplication(20000), 0);
        } else {
            sender.send();
            QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(QuitQuestion), 10000);
            QTest::qWait(50);
        }
        QVERIFY(sender.returned() && sender.accepted());
        QVERIFY(senderAnsweredFirst);
        // (With "是", closing the exam's window on the way out may ask its own question after.)
        QCOMPARE(boxes.texts.value(0), QuitQuestion);
        if (!yes) QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(askedOverExam); // asked over the exam, which came forward
        if (!yes) {
            QVERIFY(exam && exam->isVisible());
            QVERIFY(m.w->examRun()->isRunning());
            QVERIFY(!m.w->isVisible());
        }
    }

    void duringAnUpload(bool yes)
    {
        MainWindow m;
        QVERIFY(m.built());
        // The server is reached only once the question has come, so it comes while the upload
        // runs (with time-outs that outlast the hold).
        Tap gate(hub.ports().first());
        QVERIFY(hub.writeInstall(m.dir.path(), gate.port()));
        IniFile(QDir(m.dir.path()).filePath(u"Install.ini"_qs))
            .writeStrings(u"Server"_qs, {{u"ConnectTimeout"_qs, u"30000"_qs},
                                         {u"ReplyTimeout"_qs, u"30000"_qs}});
        const QString id = QStringLiteral("Q%1-%2").arg(QCoreApplication::applicationPid()).arg(yes);
        {
            IniFile ini(m.settingsPath());
            ini.writeString(u"DriverInfo"_qs, u"ID"_qs, id);
            ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
            ini.writeString(u"DriverInfo"_qs, u"SchoolName"_qs, School);
        }
        m.start();
        for (int i = 0; i < 12; ++i)
            QVERIFY(FixtureBank::addGrade(
                m.ctx->dmMain, id, u"张三"_qs, u"科目一"_qs, 96,
                QStringLiteral("2026-03-%1 10:00:00").arg(i + 1, 2, 10, QLatin1Char('0'))));
        SingleInstance guard;
        QVERIFY(guard.acquire());
        Startup::listen(guard, *m.w);
        m.w->clickEntry(u"我的成绩"_qs);
        QCoreApplication::processEvents();

        gate.hold(true); // from here on, until the question has come
        realBoxes();
        Boxes boxes(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        Sender sender;
        bool senderAnsweredFirst = false;
        bool uploading = false;
        boxes.onModal = [&](QWidget *w) {
            // The upload window is up: the second copy asks now.
            if (w->objectName() == u"frmReferMarkStatus") sender.send();
        };
        boxes.whileQuitAsked = [&](QMessageBox *) {
            senderAnsweredFirst = sender.answeredWithoutEvents();
            uploading = m.ctx->isBusy();
            gate.hold(false);
        };
        // The whole application runs inside the click: the question, the upload window, the
        // quit question over it, the outcome.
        QTimer::singleShot(0, qApp, [&] { m.click(u"btnApply1"_qs); });
        if (yes) {
            QCOMPARE(runApplication(30000), 0);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts.size() >= 3, qPrintable(boxes.texts.join(u'|')),
                                      30000);
        }
        QVERIFY(sender.returned() && sender.accepted());
        QVERIFY(senderAnsweredFirst);
        QVERIFY(uploading);
        QVERIFY(boxes.texts.contains(QuitQuestion));
        // Whatever the answer, the upload ends first and its grades are all on the server.
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = ?"_qs, {id}),
                 12);
        if (yes) {
            QVERIFY(!m.w->isVisible());
        } else {
            QCOMPARE(boxes.texts.first(), u"你已符合申请资格，是否现在申请报考？"_qs);
            QCOMPARE(boxes.texts.last(), u"您已成功申请报考！"_qs);
            QVERIFY(m.w->isVisible());
            QCOMPARE(m.w->gradeQueryPage()->lastUpload(), GradeUpload::Outcome::Accepted);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBox::setRecording(true);
        QVERIFY(hub.start());
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, School, u"--area"_qs, u"2"_qs,
                            u"--city"_qs, u"城东"_qs}),
                 0);
    }
    void cleanup()
    {
        MessageBox::setRecording(true);
        delete TfrmMockExam::instance();
    }

    void quitDuringAMockExamAnsweredNo() { duringAMockExam(false); }
    void quitDuringAMockExamAnsweredYes() { duringAMockExam(true); }
    // A sender that does not wait for the answer (an older copy) and is gone while the
    // question is still open: the socket ends under the question, nothing breaks.
    void quitFromASenderThatLeavesAtOnce()
    {
        MainWindow m;
        QVERIFY(m.built());
        learnerIn(m);
        m.start();
        SingleInstance guard;
        QVERIFY(guard.acquire());
        Startup::listen(guard, *m.w);
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.clickMenu(u"模拟考试"_qs);
        QVERIFY(m.w->examRun()->isRunning());
        realBoxes();
        Boxes boxes(MessageBox::Answer::No);
        boxes.answerAfterMs = 300;
        std::thread bare([] {
            QLocalSocket socket;
            socket.connectToServer(
                QDir(SingleInstance::runtimeFolder()).filePath(SingleInstance::GuardName + u".sock"_qs));
            if (!socket.waitForConnected(1000)) return;
            socket.write("quit\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        });
        bare.join();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(QuitQuestion), 10000);
        QTest::qWait(600); // the answer, and what follows it
        QCOMPARE(boxes.texts, QStringList{QuitQuestion});
        QVERIFY(m.w->isVisible());
        QVERIFY(m.w->examRun()->isRunning());
    }
    void quitDuringASimulationExamAnsweredNo() { duringASimulationExam(false); }
    void quitDuringAnUploadAnsweredNo() { duringAnUpload(false); }
    // "是" under a simulation or an upload ends the application's own loop (run here as the
    // program runs it); these go last.
    void quitDuringASimulationExamAnsweredYes() { duringASimulationExam(true); }
    void quitDuringAnUploadAnsweredYes() { duringAnUpload(true); }
};

QTEST_MAIN(TestQuitRequest)
#include "test_quitrequest.moc"
