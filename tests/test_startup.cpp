#include "common/FixtureBank.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "core/SingleInstance.h"
#include "shell/Startup.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

// An installation in a temporary folder: a copy of the program with its libraries beside it.
struct Installation
{
    QTemporaryDir dir;
    QString log() const { return dir.filePath(u"boxes.log"_qs); }

    Installation()
    {
        const QDir bin(QStringLiteral(WENDRIL_BIN_DIR));
        QFile::copy(bin.filePath(u"Wendril"_qs), dir.filePath(u"Wendril"_qs));
        for (const QString &lib : bin.entryList({u"*.so"_qs}, QDir::Files))
            QFile::link(bin.filePath(lib), dir.filePath(lib));
    }

    QProcess *start(QObject *parent) const
    {
        auto *p = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"WENDRIL_MESSAGEBOX_LOG"_qs, log());
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QDir::rootPath()); // the data folder is the program's, not the cwd
        p->start(dir.filePath(u"Wendril"_qs), {});
        return p;
    }

    // The boxes shown, without the home page's "没有联网！" of a run that finds no server.
    QStringList boxes() const
    {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        lines.removeAll(u"information\t信息\t没有联网！"_qs);
        return lines;
    }
};

QString lockFile()
{
    return QDir(SingleInstance::runtimeFolder()).filePath(u"Tolvane2013.lock"_qs);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingDatabaseShowsBothMessagesAndNoWindow()
    {
        Installation inst;
        QProcess *p = inst.start(this);
        QVERIFY(p->waitForFinished(20000));
        QVERIFY(p->exitCode() != 0);
        QCOMPARE(inst.boxes(),
                 (QStringList{u"information\t信息\t本地数据库连接失败，请重新完整安装本系统！"_qs,
                              u"error\t信息\t本地连接失败，请检查文件是否丢失！"_qs}));
    }

    void secondStartIsRefusedAndACrashedRunDoesNotBlock()
    {
        Installation inst;
        QVERIFY(FixtureBank::build(inst.dir.path()));
        QProcess *first = inst.start(this);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile()), 20000);
        QTest::qWait(300);

        QProcess *second = inst.start(this);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(inst.boxes(), QStringList{u"information\t信息\t程序已在运行中！"_qs});
        QCOMPARE(first->state(), QProcess::Running);

        // A run that dies without cleaning up leaves its lock behind; the next start takes over.
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(QFile::exists(lockFile()));
        QFile::remove(inst.log());
        QProcess *third = inst.start(this);
        QVERIFY(!third->waitForFinished(3000)); // runs instead of being refused
        QVERIFY(inst.boxes().isEmpty());

        // The quit command ends the running copy without asking.
        QVERIFY(SingleInstance::sendQuit());
        QVERIFY(third->waitForFinished(20000));
        QCOMPARE(third->exitCode(), 0);
        QVERIFY(inst.boxes().isEmpty());
        QVERIFY(!QFile::exists(lockFile()));
    }

    void titlesAreTheWindowsOwnAndQtSpeaksChinese()
    {
        Startup::configureApplication(*qApp);
        MessageBox::setRecording(true);
        // No display name of its own: Qt would append it to every window title.
        qApp->setApplicationName(u"another"_qs);
        QCOMPARE(QGuiApplication::applicationDisplayName(), u"another"_qs);
        qApp->setApplicationName(SingleInstance::GuardName);
        // Buttons of message boxes and dialogs come from Qt's own Chinese texts.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), u"是(&Y)"_qs);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"取消"_qs);
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void aSecondStartAsksTheRunningCopyToComeForward()
    {
        SingleInstance guard;
        QVERIFY(guard.acquire());
        QSignalSpy show(&guard, &SingleInstance::showRequested);
        QSignalSpy quit(&guard, &SingleInstance::quitRequested);
        // The second start is another process: it waits for the answer on a thread of its
        // own while this one runs its events.
        std::atomic<bool> answered{false};
        std::thread second([&answered] { answered = SingleInstance::sendShow(); });
        QVERIFY(show.wait(5000));
        second.join();
        QVERIFY(answered);
        QCOMPARE(quit.size(), 0);
    }

    void mainWindowIsTitledAndAsksBeforeClosing()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureBank::build(dir.path()));
        {
            QFile ini(dir.filePath(u"Configure.ini"_qs));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringEncoder("GBK").encode(
                u"[DriverInfo]\r\nSubCarTypeName=小车类\r\nSubCarTypeDesc=C1/C2/C3/C4/C5\r\nSubAreaName=全国通用\r\n"_qs));
        }
        AppContext ctx(dir.path());
        QVERIFY(ctx.dmMain.DataModuleCreate());
        MessageBox::setRecording(true);
        TfrmMain w(ctx);
        w.show();
        QCOMPARE(w.windowTitle(),
                 u"Tolvane2013 V9.25  （小车类C1/C2/C3/C4/C5）【全国通用】【科目一】"_qs);
        QCOMPARE(w.minimumSize(), QSize(1020, 760));
        QVERIFY(w.windowState() & Qt::WindowMaximized);

        MessageBox::queueAnswer(MessageBox::Answer::No);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, MessageBox::Kind::Question);
        QCOMPARE(shown.first().text, u"是否要退出系统！"_qs);

        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
