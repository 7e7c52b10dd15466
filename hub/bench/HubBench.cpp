// Calls per second and latency of remote calls through ExecRemote against a real wendrilhub,
// and the school grade query over 100,000 stored grades. Run by hand:
//   build/bin/wendrilhub_bench [seconds per run]
#include "HubStore.h"
#include "Password.h"
#include "core/IniFile.h"
#include "school/CommandText.h"
#include "school/Remote.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

const QString SchoolName = QStringLiteral("基准驾校");
const QString Login = QStringLiteral("bench");

double percentile(std::vector<qint64> &ns, double p)
{
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    const size_t at = std::min(ns.size() - 1, size_t(p * double(ns.size() - 1) + 0.5));
    return double(ns[at]) / 1e6;
}

bool seed(const QString &path, const QString &password)
{
    HubStore store;
    QString why;
    if (!store.open(path, &why)) return false;
    store.setInfo(u"WebSchoolURL"_qs, u"https://wendril.example/portal"_qs);
    THubSchool s;
    s.SchoolName = SchoolName;
    s.AreaID = 2;
    s.CityName = u"广州"_qs;
    const auto id = store.addSchool(s);
    THubSchool other = s;
    other.SchoolName = u"别的驾校"_qs;
    const auto otherID = store.addSchool(other);
    if (!id || !otherID || !store.setSchoolUser(Login, *id, Password::hash(password.toUtf8())))
        return false;
    // 100,000 grades: 90,000 of 9,000 learners of the bench school, 10,000 of another school,
    // uploaded over the last 365 days.
    HubSql &db = store.sql();
    db.begin();
    Query q;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 100000; ++i) {
        const int learner = i / 10;
        const bool mine = learner < 9000;
        const QDateTime upload = now.addSecs(-qint64((i * 7919LL) % (365LL * 86400)));
        if (!db.run(q,
                    u"INSERT INTO SchoolEmpGrade (SchoolID, EmpID, EmpName, EmpSex, EmpMobile, "
                    "EmpAge, EmpAddress, EmpPic, SubName, UseTime, Mark, ReferDate, UploadTime) "
                    "VALUES (?, ?, ?, '男', '13800000000', 30, '', '', ?, ?, ?, ?, ?)"_qs,
                    {mine ? *id : *otherID,
                     QStringLiteral("4401011990%1").arg(learner, 8, 10, QChar(u'0')),
                     QStringLiteral("学员%1").arg(learner),
                     (i % 2) ? HubStore::Subject1 : HubStore::Subject4, 1200 + i % 1500,
                     90 + i % 11, upload.addSecs(-3600).toString(HubStore::TimeFormat),
                     upload.toString(HubStore::TimeFormat)},
                    false))
            return false;
    }
    db.commit();
    db.runScript(u"ANALYZE"_qs);
    return true;
}

struct RunResult
{
    double callsPerSecond = 0;
    double p50 = 0, p99 = 0;
    int failures = 0;
    size_t calls = 0;
};

RunResult hammer(int callers, double seconds)
{
    std::vector<std::vector<qint64>> perThread(static_cast<size_t>(callers));
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    QList<QThread *> threads;
    const qint64 runNs = qint64(seconds * 1e9);
    for (int t = 0; t < callers; ++t) {
        threads.append(QThread::create([&, t] {
            while (!go.load())
                QThread::yieldCurrentThread();
            QElapsedTimer total;
            total.start();
            auto &mine = perThread[size_t(t)];
            while (total.nsecsElapsed() < runNs) {
                QElapsedTimer one;
                one.start();
                TClientDataSet cds;
                const bool ok = ExecRemote(cds, u"exec proc_Select_DBInfo 'WebSchoolURL'"_qs,
                                           u"Active"_qs, false) &&
                                cds.recordCount() == 1;
                mine.push_back(one.nsecsElapsed());
                if (!ok) ++failures;
            }
        }));
        threads.last()->start();
    }
    QElapsedTimer wall;
    wall.start();
    go = true;
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    std::vector<qint64> all;
    for (auto &v : perThread)
        all.insert(all.end(), v.begin(), v.end());
    RunResult r;
    r.calls = all.size();
    r.callsPerSecond = double(all.size()) / elapsed;
    r.failures = failures.load();
    r.p50 = percentile(all, 0.50);
    r.p99 = percentile(all, 0.99);
    return r;
}

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_qs);
}

void timeQuery(const char *label, const QString &idFilter, int fromDays)
{
    const QString cmd = CommandText::build(u"proc_Select_SchoolEmpGrade"_qs,
                                           {idFilter, QString(), day(fromDays) + u" 00:00:00"_qs,
                                            day(0) + u" 23:59:59"_qs, qint64(0), SchoolName});
    std::vector<qint64> ns;
    int rows = -1;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        TClientDataSet cds;
        if (!ExecRemote(cds, cmd, u"open"_qs, false)) {
            std::printf("  %s: call failed: %s\n", label, qPrintable(cds.lastError()));
            return;
        }
        ns.push_back(t.nsecsElapsed());
        rows = cds.recordCount();
    }
    std::printf("  %-44s rows %5d   p50 %7.2f ms   p99 %7.2f ms\n", label, rows,
                percentile(ns, 0.5), percentile(ns, 0.99));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5.0;
    QTemporaryDir dir;
    const QString store = dir.filePath(u"hub.db"_qs);
    const QString password = Password::randomPassword(16);
    QElapsedTimer seeding;
    seeding.start();
    if (!seed(store, password)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    std::printf("seeded 100,000 grades in %.1f s\n", double(seeding.elapsed()) / 1000);

    QProcess hub;
    hub.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString ready = dir.filePath(u"ready"_qs);
    hub.start(QDir(QStringLiteral(WENDRIL_BIN_DIR)).filePath(u"wendrilhub"_qs),
              {u"--store"_qs, store, u"--ports"_qs, u"0,0,0"_qs, u"--ready-file"_qs, ready,
               u"--install-ini"_qs, dir.filePath(u"Install.ini"_qs)});
    const QDeadlineTimer deadline(15000);
    while (!QFile::exists(ready) && !deadline.hasExpired())
        QThread::msleep(20);
    if (!QFile::exists(ready)) {
        std::fprintf(stderr, "wendrilhub did not start\n");
        return 1;
    }
    ChooseServer(IniFile(dir.filePath(u"Install.ini"_qs)));
    std::printf("wendrilhub pid %lld, endpoint port %d, %d cores\n", hub.processId(),
                CurrentServer().Port, QThread::idealThreadCount());

    std::printf(
        "proc_Select_DBInfo through ExecRemote, a new connection per call, %.0f s per run:\n",
        seconds);
    hammer(4, 1.0); // warm-up
    for (int callers : {1, 16}) {
        const RunResult r = hammer(callers, seconds);
        std::printf("  %2d caller(s): %7.0f calls/s   p50 %6.3f ms   p99 %6.3f ms   (%zu calls, "
                    "%d failed)\n",
                    callers, r.callsPerSecond, r.p50, r.p99, r.calls, r.failures);
    }

    TClientDataSet cds;
    if (!ExecRemote(cds, CommandText::build(u"proc_Select_SchoolUser"_qs, {Login, password}),
                    u"Active"_qs, false) ||
        cds.asInt(u"Result"_qs) != 1) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    std::printf("proc_Select_SchoolEmpGrade through ExecRemote over 100,000 stored grades "
                "(90,000 of this school, 9,000 learners, one year), 30 calls each:\n");
    timeQuery("last 30 days, no filter", QString(), -30);
    timeQuery("last 365 days, no filter (every learner)", QString(), -365);
    timeQuery("last 365 days, ID filter '00001234'", u"00001234"_qs, -365);

    {
        HubStore direct;
        QString why;
        direct.open(store, &why);
        for (int days : {30, 365}) {
            std::vector<qint64> ns;
            for (int i = 0; i < 30; ++i) {
                QList<TSchoolGradeRow> rows;
                QElapsedTimer t;
                t.start();
                direct.selectSchoolGrades(1, {}, {}, day(-days) + u" 00:00:00"_qs,
                                          day(0) + u" 23:59:59"_qs, rows);
                ns.push_back(t.nsecsElapsed());
            }
            std::printf("  (the store's part alone, last %d days: p50 %.2f ms)\n", days,
                        percentile(ns, 0.5));
        }
    }

    hub.terminate();
    hub.waitForFinished(10000);
    return 0;
}
