// The grade book's refresh at 2,000 and 20,000 rows, and the longest stall of the GUI thread
// while grades are uploaded to a server that accepts connections and never answers.
//   bin/bench_records
#include "BenchTiming.h"
#include "common/FixtureBank.h"
#include "core/AppContext.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "store/Query.h"
#include "school/GradeQueryPage.h"
#include "school/TfrmReferMarkStatus.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

bool fill(AppContext &ctx, int rows)
{
    Database &db = ctx.dmMain.adocLocal;
    Query q;
    if (!db.transaction("BEGIN") || !db.run(q, u"DELETE FROM EmpGrade"_qs, {}, false)) return false;
    for (int i = 0; i < rows; ++i) {
        // Nine rows in ten are the learner's; the rest another learner's.
        const bool mine = i % 10 != 0;
        if (!FixtureBank::addGrade(ctx.dmMain, mine ? u"11010519491231002X"_qs : u"E7654321"_qs,
                                   mine ? u"张三"_qs : u"李四"_qs,
                                   i % 3 ? u"科目一"_qs : u"科目四"_qs, 60 + i % 41,
                                   QDateTime(QDate(2020, 1, 1), QTime(8, 0))
                                       .addSecs(qint64(i) * 1800)
                                       .toString(u"yyyy-MM-dd HH:mm:ss"_qs),
                                   600 + i % 2000))
            return false;
    }
    return db.transaction("COMMIT");
}

// Accepts every connection and never answers, until stopped.
class SilentServer
{
public:
    SilentServer()
    {
        std::atomic<bool> ready{false};
        m_thread = std::thread([this, &ready] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            m_port = server.serverPort();
            ready = true;
            std::vector<std::unique_ptr<QTcpSocket>> held;
            while (!m_stop)
                if (server.waitForNewConnection(20))
                    held.emplace_back(server.nextPendingConnection());
        });
        while (!ready)
            std::this_thread::yield();
    }
    ~SilentServer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setRecording(true);
    QTemporaryDir dir;
    QString errors;
    if (!FixtureBank::build(dir.path(), {}, &errors)) {
        std::fprintf(stderr, "bank: %s\n", qPrintable(errors));
        return 1;
    }
    SilentServer silent;
    IniFile install(QDir(dir.path()).filePath(AppContext::InstallFileName));
    install.writeString(u"Server"_qs, u"Address"_qs, u"127.0.0.1"_qs);
    // Plain TCP on loopback: the silent server accepts the connection and never replies.
    install.writeString(u"Server"_qs, u"Transport"_qs, u"plain"_qs);
    for (int i = 1; i <= 3; ++i)
        install.writeInteger(u"Server"_qs, QStringLiteral("Port%1").arg(i), silent.port());

    AppContext ctx(dir.path());
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    ctx.settings().writeStrings(u"DriverInfo"_qs, {{u"Name"_qs, u"张三"_qs},
                                                   {u"ID"_qs, u"11010519491231002X"_qs},
                                                   {u"SchoolName"_qs, u"安平驾校"_qs}});
    ctx.ReadDriverInfo();

    GradeQueryPage page(ctx);
    page.resize(1000, 640);
    page.show();
    for (int rows : {2000, 20000}) {
        if (!fill(ctx, rows)) return 1;
        QList<double> ms;
        for (int run = 0; run < 7; ++run)
            ms << timed([&] { page.refresh(); }); // the grid repaints in the events it posts
        std::printf("grade book refresh, %d rows in the table (%d listed): median %.1f ms, "
                    "slowest %.1f ms\n",
                    rows, page.model()->rowCount(), median(ms),
                    *std::max_element(ms.begin(), ms.end()));
    }

    // 20 qualifying grades, a server that never answers.
    if (!fill(ctx, 0)) return 1;
    for (int i = 0; i < 20; ++i)
        FixtureBank::addGrade(
            ctx.dmMain, ctx.DriverInfo.ID, ctx.DriverInfo.Name, u"科目一"_qs, 96,
            QStringLiteral("2026-03-01 10:%1:00").arg(i, 2, 10, QLatin1Char('0')));
    TfrmReferMarkStatus upload(ctx);
    upload.Subject = u"科目一"_qs;
    QElapsedTimer since;
    qint64 longest = 0;
    qint64 last = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = since.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    since.start();
    probe.start();
    upload.exec();
    probe.stop();
    const qint64 total = since.elapsed();
    std::printf("upload of 20 grades to a server that never answers: outcome %s after %lld ms, "
                "longest GUI-thread stall %.1f ms\n",
                QMetaEnum::fromType<GradeUpload::Outcome>().valueToKey(int(upload.outcome())),
                total, double(longest) / 1e6);
    ctx.dmMain.DataModuleDestroy();
    return 0;
}
