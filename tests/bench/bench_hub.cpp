// Throughput and latency of wendrilhub under a realistic mix of calls, on SQLite and on
// PostgreSQL, over plain loopback and over TLS (one connection per call, as the trainer makes
// them; over TLS also with lean callers, whose client costs less than the server's part);
// normal calls while logins flood in; server memory under oversized frames; the
// school's whole-year grade query. Run by hand, on PostgreSQL inside a throwaway cluster:
//   scripts/with-postgres.sh build/bin/wendrilhub_bench [seconds per run] [parts] [callers]
// parts is a comma-separated choice of plain, tls, flood, year, upload, memory (all by
// default); callers the numbers of callers of the mix (1,16,64,256 by default).
// Without WENDRIL_HUB_TEST_PG only SQLite is measured.
#include "Certificate.h"
#include "HubStore.h"
#include "LeanTls.h"
#include "Password.h"
#include "wire/CommandText.h"
#include "school/TClientDataSet.h"
#include "school/TSocketConnection.h"
#include "wire/Wire.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using CommandText::build;
using Params = QList<CommandText::Param>;

const QString SchoolName = QStringLiteral("基准驾校");
const QString Login = QStringLiteral("bench");

double percentile(std::vector<qint64> &ns, double p)
{
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    const size_t at = std::min(ns.size() - 1, size_t(p * double(ns.size() - 1) + 0.5));
    return double(ns[at]) / 1e6;
}

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_qs);
}

// Schools, the bench login and count grades (learners of 10 grades each, 90% of this school),
// uploaded over the last 365 days; first numbers them from there on.
bool seed(const QString &store, const QString &password, int first, int count)
{
    HubStore s;
    QString why;
    if (!s.open(store, &why)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(store), qPrintable(why));
        return false;
    }
    auto id = s.schoolID(SchoolName);
    auto otherID = s.schoolID(u"别的驾校"_qs);
    if (!id) {
        THubSchool school;
        school.SchoolName = SchoolName;
        school.AreaID = 2;
        school.CityName = u"广州"_qs;
        id = s.addSchool(school);
        school.SchoolName = u"别的驾校"_qs;
        otherID = s.addSchool(school);
        if (!id || !otherID || !s.setSchoolUser(Login, *id, Password::hash(password.toUtf8())))
            return false;
    }
    HubSql &db = s.sql();
    db.begin();
    Query q;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = first; i < first + count; ++i) {
        const int learner = i / 10;
        const bool mine = learner % 10 != 9;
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
                    false)) {
            std::fprintf(stderr, "seeding failed: %s\n", qPrintable(db.lastError()));
            return false;
        }
    }
    db.commit();
    db.runScript(u"ANALYZE"_qs);
    return true;
}

// Server processes on one store; the first port of each.
struct Deployment
{
    std::vector<std::unique_ptr<QProcess>> servers;
    QList<quint16> ports;
    bool tls = false;
    QString pin;
    std::unique_ptr<LeanTls> lean; // for the lean callers over TLS

    bool start(const QString &store, const QString &dir, int processes, bool withTls)
    {
        stop();
        tls = withTls;
        const QString cert = QDir(dir).filePath(u"hub-certificate.pem"_qs);
        const QString key = QDir(dir).filePath(u"hub-key.pem"_qs);
        QString why;
        if (!Certificate::ensure(cert, key, &why)) return false;
        pin = Certificate::fingerprint(cert);
        lean = withTls ? std::make_unique<LeanTls>(QByteArray::fromHex(pin.toLatin1())) : nullptr;
        for (int i = 0; i < processes; ++i) {
            const QString ready = QDir(dir).filePath(QStringLiteral("ready%1").arg(i));
            QFile::remove(ready);
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QDir(QStringLiteral(WENDRIL_BIN_DIR)).filePath(u"wendrilhub"_qs),
                     {u"--store"_qs, store, u"--ports"_qs, u"0,0,0"_qs, u"--ready-file"_qs, ready,
                      u"--transport"_qs, tls ? u"tls"_qs : u"plain"_qs, u"--certificate"_qs, cert,
                      u"--key"_qs, key, u"--max-per-address"_qs, u"4096"_qs,
                      u"--max-connections"_qs, u"4096"_qs});
            const QDeadlineTimer deadline(15000);
            while (!QFile::exists(ready) && !deadline.hasExpired())
                QThread::msleep(20);
            QFile f(ready);
            if (!f.open(QIODevice::ReadOnly)) return false;
            ports.append(quint16(f.readAll().trimmed().split(' ').value(1).toUInt()));
            servers.push_back(std::move(p));
        }
        return true;
    }

    ~Deployment() { stop(); } // also on an early return: the servers end cleanly

    void stop()
    {
        for (auto &p : servers) {
            p->terminate();
            p->waitForFinished(10000);
        }
        servers.clear();
        ports.clear();
    }

    qint64 pid(int i = 0) const { return servers.at(size_t(i))->processId(); }

    // CPU time used so far by the server processes, in seconds.
    double cpuSeconds() const
    {
        double total = 0;
        for (const auto &p : servers) {
            QFile f(QStringLiteral("/proc/%1/stat").arg(p->processId()));
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray stat = f.readAll();
            // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            total += double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
                     double(sysconf(_SC_CLK_TCK));
        }
        return total;
    }
};

// CPU time the whole machine has been busy so far (all cores), in seconds.
double machineCpuSeconds()
{
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // "cpu  user nice system idle iowait irq softirq steal ..."
    const QList<QByteArray> fields = f.readLine().simplified().split(' ');
    qint64 busy = 0;
    for (int i : {1, 2, 3, 6, 7, 8})
        busy += fields.value(i).toLongLong();
    return double(busy) / double(sysconf(_SC_CLK_TCK));
}

// CPU time used so far by this process (the callers), in seconds.
double ownCpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// One call on a connection of its own, as ExecRemote makes it, to the given endpoint.
struct Caller
{
    const Deployment &to;
    quint16 port;
    QString session;
    QString learnerKey;
    QString error;

    bool lean = false; // over TLS: the load generator's own client instead of the trainer's

    bool call(const QString &command, bool rows, TClientDataSet &out)
    {
        if (lean) return leanCall(command, rows);
        TSocketConnection c;
        c.Address = u"127.0.0.1"_qs;
        c.Port = port;
        c.ServerName = Wire::ServerName;
        c.ServerGUID = Wire::DefaultServerGUID;
        c.Plain = !to.tls;
        c.CertificatePin = to.pin;
        c.Session = session;
        c.LearnerKey = learnerKey;
        c.ConnectTimeout = 10000;
        c.ReplyTimeout = 10000;
        if (!c.setConnected(true)) {
            error = u"cannot connect"_qs;
            return false;
        }
        out.setRemoteServer(&c);
        out.setProviderName(u"dspClient1"_qs);
        out.setCommandText(command);
        const bool ok = rows ? out.Open() : out.Execute();
        out.setRemoteServer(nullptr);
        if (!ok) error = out.lastError();
        if (ok && !out.replyLearnerKey().isEmpty()) learnerKey = out.replyLearnerKey();
        if (ok && !out.replySession().isEmpty()) session = out.replySession();
        return ok;
    }

    bool leanCall(const QString &command, bool rows)
    {
        const QByteArray frame = Wire::encodeRequest(
            {Wire::ServerName, Wire::DefaultServerGUID, u"dspClient1"_qs,
             rows ? Wire::ModeOpen : Wire::ModeExecute, command, session, learnerKey});
        const auto payload = to.lean->exchange(port, frame, &error);
        if (!payload) return false;
        const auto reply = Wire::decodeReply(*payload, &error);
        if (!reply) return false;
        if (!reply->ok) error = reply->error;
        if (!reply->learnerKey.isEmpty()) learnerKey = reply->learnerKey;
        if (!reply->session.isEmpty()) session = reply->session;
        return reply->ok;
    }
};

struct RunResult
{
    double callsPerSecond = 0;
    double p50 = 0, p99 = 0;
    int failures = 0;
    size_t calls = 0;
    QString firstError;
    double serverCpuMs = 0, callerCpuMs = 0, machineCpuMs = 0; // per call
};

RunResult summarise(std::vector<std::vector<qint64>> &perThread, double elapsed, int failures,
                    const QString &firstError)
{
    std::vector<qint64> all;
    for (auto &v : perThread)
        all.insert(all.end(), v.begin(), v.end());
    RunResult r;
    r.calls = all.size();
    r.callsPerSecond = double(all.size()) / elapsed;
    r.failures = failures;
    r.p50 = percentile(all, 0.50);
    r.p99 = percentile(all, 0.99);
    r.firstError = firstError;
    return r;
}

QString gradeUpload(const QString &id, qint64 serial)
{
    const QDateTime t = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(serial);
    return build(u"proc_Insert_SchoolEmpGrade"_qs,
                 Params{u""_qs, id, u"调用者"_qs, u"男"_qs, u"13800000000"_qs, qint64(30),
                        u"某路1号"_qs, u""_qs, SchoolName, u"科目一"_qs, qint64(1500),
                        qint64(90 + serial % 11), t.toString(HubStore::TimeFormat)});
}

QString gradeList(int fromDays, const QString &idFilter = {})
{
    return build(u"proc_Select_SchoolEmpGrade"_qs,
                 Params{idFilter, u""_qs, day(fromDays) + u" 00:00:00"_qs, day(0) + u" 23:59:59"_qs,
                        qint64(0), SchoolName});
}

// 40% school list, 40% grade upload (each caller its own learner, with its key), 20% the
// school's grade list of the last 7 days; callers spread over the server processes.
RunResult mix(const Deployment &d, const QString &session, int callers, double seconds,
              bool lean = false)
{
    std::vector<std::vector<qint64>> perThread(static_cast<size_t>(callers));
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    QString firstError;
    QMutex errorLock;
    static std::atomic<qint64> serial{0};
    static std::atomic<int> learnerSerial{0};
    QList<QThread *> threads;
    const qint64 runNs = qint64(seconds * 1e9);
    for (int t = 0; t < callers; ++t) {
        threads.append(QThread::create([&, t] {
            Caller caller{d, d.ports.at(t % d.ports.size()), session, {}, {}, lean};
            const QString learner = QStringLiteral("M%1").arg(++learnerSerial, 6, 10, QChar(u'0'));
            TClientDataSet out;
            caller.call(gradeUpload(learner, ++serial), false, out); // registers, keeps the key
            ++ready;
            while (!go.load())
                QThread::msleep(1);
            QElapsedTimer total;
            total.start();
            auto &mine = perThread[size_t(t)];
            for (int i = t; total.nsecsElapsed() < runNs; ++i) {
                QElapsedTimer one;
                one.start();
                bool ok = false;
                switch (i % 5) {
                case 0:
                case 1:
                    ok = caller.call(u"exec proc_Select_SchoolInfo "_qs, true, out);
                    break;
                case 2:
                case 3:
                    ok = caller.call(gradeUpload(learner, ++serial), false, out);
                    break;
                default:
                    ok = caller.call(gradeList(-7), true, out);
                    break;
                }
                mine.push_back(one.nsecsElapsed());
                if (!ok) {
                    if (++failures == 1) {
                        QMutexLocker lock(&errorLock);
                        firstError = caller.error;
                    }
                }
            }
        }));
        threads.last()->start();
    }
    while (ready.load() < callers)
        QThread::msleep(5);
    const double serverCpu = d.cpuSeconds(), callerCpu = ownCpuSeconds(),
                 machineCpu = machineCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    go = true;
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    RunResult r =
        summarise(perThread, double(wall.nsecsElapsed()) / 1e9, failures.load(), firstError);
    const double calls = double(qMax<size_t>(1, r.calls));
    r.serverCpuMs = (d.cpuSeconds() - serverCpu) * 1000 / calls;
    r.callerCpuMs = (ownCpuSeconds() - callerCpu) * 1000 / calls;
    r.machineCpuMs = (machineCpuSeconds() - machineCpu) * 1000 / calls;
    return r;
}

void printRun(const char *label, int callers, const RunResult &r)
{
    std::printf("  %-28s %3d callers: %7.0f calls/s   p50 %7.2f ms   p99 %7.2f ms   (%zu calls, "
                "%d failed%s%s)\n",
                label, callers, r.callsPerSecond, r.p50, r.p99, r.calls, r.failures,
                r.firstError.isEmpty() ? "" : ": ", qPrintable(r.firstError));
    if (r.serverCpuMs > 0 || r.callerCpuMs > 0)
        std::printf(
            "  %-28s CPU per call: server %.2f ms, callers %.2f ms, whole machine %.2f ms\n", "",
            r.serverCpuMs, r.callerCpuMs, r.machineCpuMs);
    std::fflush(stdout);
}

QString login(const Deployment &d, const QString &password)
{
    Caller c{d, d.ports.first(), {}, {}, {}};
    TClientDataSet out;
    if (!c.call(build(u"proc_Select_SchoolUser"_qs, Params{Login, password}), true, out) ||
        out.asInt(u"Result"_qs) != 1)
        return {};
    return c.session;
}

// Normal calls while 64 clients, each from an address of its own, flood logins.
void loginFlood(const Deployment &d, const QString &session, double seconds)
{
    std::atomic<bool> stop{false};
    std::atomic<int> logins{0}, busy{0};
    QList<QThread *> flooders;
    for (int t = 0; t < 64; ++t) {
        flooders.append(QThread::create([&, t] {
            const QHostAddress from(QStringLiteral("127.0.9.%1").arg(t + 1));
            for (int i = 0; !stop.load(); ++i) {
                QTcpSocket s;
                s.bind(from);
                s.connectToHost(QHostAddress::LocalHost, d.ports.first());
                if (!s.waitForConnected(5000)) continue;
                s.write(Wire::encodeRequest(
                    {Wire::ServerName,
                     Wire::DefaultServerGUID,
                     u"dspClient1"_qs,
                     Wire::ModeOpen,
                     build(u"proc_Select_SchoolUser"_qs,
                           Params{QStringLiteral("x%1-%2").arg(t).arg(i), u"guess"_qs}),
                     {},
                     {}}));
                Wire::FrameReader reader;
                while (reader.status() == Wire::FrameReader::Status::Incomplete &&
                       (s.bytesAvailable() > 0 || s.waitForReadyRead(10000)))
                    reader.append(s.read(qMin(reader.missing(), s.bytesAvailable())));
                ++logins;
                if (const auto reply = Wire::decodeReply(reader.payload()))
                    busy += reply->error == Wire::ServerBusy;
            }
        }));
        flooders.last()->start();
    }
    QThread::msleep(300);
    std::vector<std::vector<qint64>> perThread(16);
    std::atomic<int> failures{0};
    QList<QThread *> normal;
    QElapsedTimer wall;
    wall.start();
    for (int t = 0; t < 16; ++t) {
        normal.append(QThread::create([&, t] {
            Caller caller{d, d.ports.first(), session, {}, {}};
            TClientDataSet out;
            QElapsedTimer total;
            total.start();
            while (total.elapsed() < qint64(seconds * 1000)) {
                QElapsedTimer one;
                one.start();
                if (!caller.call(u"exec proc_Select_SchoolInfo "_qs, true, out)) ++failures;
                perThread[size_t(t)].push_back(one.nsecsElapsed());
            }
        }));
        normal.last()->start();
    }
    for (QThread *t : normal) {
        t->wait();
        delete t;
    }
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    stop = true;
    for (QThread *t : flooders) {
        t->wait();
        delete t;
    }
    const RunResult r = summarise(perThread, elapsed, failures.load(), {});
    printRun("school list under the flood", 16, r);
    std::printf("  (64 flooding clients: %.0f logins/s answered, %.0f%% of them \"busy\")\n",
                double(logins.load()) / elapsed, 100.0 * busy.load() / qMax(1, logins.load()));
}

qint64 statusKb(qint64 pid, const char *name)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(QByteArray(QByteArray(name) + ':')))
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// 64 clients declaring 16 MiB frames and sending 1 MiB each, 64 more stalling just under the
// request limit: the server's memory.
void oversizedFrames(const Deployment &d)
{
    const qint64 before = statusKb(d.pid(), "VmRSS");
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const QByteArray chunk(64 * 1024, 'x');
    QByteArray huge(4, '\0');
    qToBigEndian(quint32(16 * 1024 * 1024), huge.data());
    QByteArray nearly(4, '\0');
    qToBigEndian(quint32(64 * 1024), nearly.data());
    for (int i = 0; i < 64; ++i) {
        auto big = std::make_unique<QTcpSocket>();
        big->bind(QHostAddress(QStringLiteral("127.0.8.%1").arg(i + 1)));
        big->connectToHost(QHostAddress::LocalHost, d.ports.first());
        big->waitForConnected(3000);
        big->write(huge);
        for (int c = 0; c < 16; ++c)
            big->write(chunk);
        big->flush();
        sockets.push_back(std::move(big));
        auto stalled = std::make_unique<QTcpSocket>();
        stalled->bind(QHostAddress(QStringLiteral("127.0.7.%1").arg(i + 1)));
        stalled->connectToHost(QHostAddress::LocalHost, d.ports.first());
        stalled->waitForConnected(3000);
        stalled->write(nearly + QByteArray(64 * 1024 - 1, 'y'));
        stalled->flush();
        sockets.push_back(std::move(stalled));
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) {
        for (auto &s : sockets)
            if (s->state() == QAbstractSocket::ConnectedState) s->waitForBytesWritten(1);
        QThread::msleep(10);
    }
    std::printf("  server memory: %.1f MB before, %.1f MB with the 128 connections, "
                "peak %.1f MB\n",
                double(before) / 1024, double(statusKb(d.pid(), "VmRSS")) / 1024,
                double(statusKb(d.pid(), "VmHWM")) / 1024);
}

void yearQuery(const Deployment &d, const QString &session, const char *label, int fromDays,
               const QString &idFilter = {})
{
    Caller caller{d, d.ports.first(), session, {}, {}};
    std::vector<qint64> ns;
    int rows = -1;
    for (int i = 0; i < 20; ++i) {
        TClientDataSet out;
        QElapsedTimer t;
        t.start();
        if (!caller.call(gradeList(fromDays, idFilter), true, out)) {
            std::printf("  %s: call failed: %s\n", label, qPrintable(caller.error));
            return;
        }
        ns.push_back(t.nsecsElapsed());
        rows = out.recordCount();
    }
    std::printf("  %-44s rows %5d   p50 %7.2f ms   p99 %7.2f ms\n", label, rows,
                percentile(ns, 0.5), percentile(ns, 0.99));
}

// What one grade upload costs: over the wire (one caller, plain) and the store's part alone.
bool gradeUploads(const QString &store, const QString &dir, const QString &password)
{
    Deployment d;
    if (!d.start(store, dir, 1, false)) return false;
    Caller caller{d, d.ports.first(), login(d, password), {}, {}};
    std::vector<qint64> ns;
    for (int i = 0; i < 400; ++i) {
        TClientDataSet out;
        QElapsedTimer t;
        t.start();
        if (!caller.call(gradeUpload(u"U000001"_qs, 1000000 + i), false, out)) {
            std::printf("  grade upload failed: %s\n", qPrintable(caller.error));
            return false;
        }
        ns.push_back(t.nsecsElapsed());
    }
    d.stop();
    std::printf("  one grade upload over the wire, 1 caller:  p50 %7.3f ms   p99 %7.3f ms\n",
                percentile(ns, 0.5), percentile(ns, 0.99));
    HubStore direct;
    QString why;
    if (!direct.open(store, &why)) return false;
    const qint32 school = direct.schoolID(SchoolName).value_or(0);
    ns.clear();
    for (int i = 0; i < 2000; ++i) {
        THubGrade g;
        g.Emp.ID = QStringLiteral("U%1").arg(2 + i % 20, 6, 10, QChar(u'0'));
        g.Emp.Name = u"上传者"_qs;
        g.Emp.Sex = u"女"_qs;
        g.Emp.Mobile = u"13900000000"_qs;
        g.Emp.Age = 20;
        g.SchoolName = SchoolName;
        g.SubName = i % 2 ? HubStore::Subject1 : HubStore::Subject4;
        g.UseTime = 1500;
        g.Mark = 85 + i % 16;
        g.ReferDate =
            QDateTime(QDate(2026, 2, 1), QTime(0, 0)).addSecs(i).toString(HubStore::TimeFormat);
        QElapsedTimer t;
        t.start();
        if (direct.insertGrade(school, g) != HubStore::GradeResult::Stored) return false;
        ns.push_back(t.nsecsElapsed());
    }
    std::printf("  (the store's part of one grade upload: p50 %.3f ms   p99 %.3f ms)\n",
                percentile(ns, 0.5), percentile(ns, 0.99));
    return true;
}

QStringList parts;
QList<int> callerCounts{1, 16, 64, 256};
bool yearQueries(const QString &store, const QString &dir, const QString &password);

bool wanted(const QString &part)
{
    return parts.contains(part);
}

// Everything on one store.
bool measure(const char *name, const QString &store, const QString &dir, int processes,
             double seconds)
{
    const QString password = Password::randomPassword(16);
    QElapsedTimer seeding;
    seeding.start();
    if (!seed(store, password, 0, 50000)) return false;
    std::printf("\n== %s, %d server process(es); seeded 50,000 grades in %.1f s\n", name, processes,
                double(seeding.elapsed()) / 1000);
    Deployment d;
    for (bool tls : {false, true}) {
        if (!wanted(tls ? u"tls"_qs : u"plain"_qs)) continue;
        if (!d.start(store, dir, processes, tls)) {
            std::fprintf(stderr, "wendrilhub did not start\n");
            return false;
        }
        const QString session = login(d, password);
        if (session.isEmpty()) {
            std::fprintf(stderr, "login failed\n");
            return false;
        }
        // Over TLS once with the trainer's client and once with the lean callers.
        for (bool lean : {false, true}) {
            if (lean && !tls) continue;
            const char *label = !tls  ? "mix, plain loopback"
                                : lean ? "mix, TLS, lean callers"
                                       : "mix, TLS, one conn. per call";
            mix(d, session, 8, 1.0, lean); // warm-up
            for (int callers : callerCounts)
                printRun(label, callers, mix(d, session, callers, seconds, lean));
        }
    }
    d.stop();

    // One process for the rest, plain.
    if (wanted(u"flood"_qs)) {
        if (!d.start(store, dir, 1, false)) return false;
        loginFlood(d, login(d, password), seconds);
        d.stop();
    }
    if (wanted(u"year"_qs) && !yearQueries(store, dir, password)) return false;
    if (wanted(u"upload"_qs) && !gradeUploads(store, dir, password)) return false;
    if (wanted(u"memory"_qs)) {
        if (!d.start(store, dir, 1, false)) return false;
        oversizedFrames(d);
        d.stop();
    }
    return true;
}

// The school's grade list, whole year and shorter, over twice the grades.
bool yearQueries(const QString &store, const QString &dir, const QString &password)
{
    Deployment d;
    if (!seed(store, password, 50000, 50000)) return false;
    if (!d.start(store, dir, 1, false)) return false;
    const QString again = login(d, password);
    std::printf("  the school's grade list over 100,000+ stored grades (90%% of this school):\n");
    yearQuery(d, again, "whole year, no filter (every learner)", -365);
    yearQuery(d, again, "last 30 days, no filter", -30);
    yearQuery(d, again, "whole year, ID filter '00001234'", -365, u"00001234"_qs);
    {
        HubStore direct;
        QString why;
        direct.open(store, &why);
        const auto id = direct.schoolID(SchoolName);
        std::vector<qint64> ns;
        for (int i = 0; i < 20; ++i) {
            QList<TSchoolGradeRow> rows;
            QElapsedTimer t;
            t.start();
            direct.selectSchoolGrades(id.value_or(0), {}, {}, day(-365) + u" 00:00:00"_qs,
                                      day(0) + u" 23:59:59"_qs, rows);
            ns.push_back(t.nsecsElapsed());
        }
        std::printf("  (the store's part of the whole year alone: p50 %.2f ms)\n",
                    percentile(ns, 0.5));
    }
    d.stop();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 3.0;
    parts = (argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"plain,tls,flood,year,upload,memory"_qs)
                .split(u',');
    if (argc > 3) {
        callerCounts.clear();
        for (const QString &n : QString::fromLocal8Bit(argv[3]).split(u','))
            callerCounts.append(qMax(1, n.toInt()));
    }
    std::printf("wendrilhub_bench: %d cores, %.1f s per run\n", QThread::idealThreadCount(),
                seconds);
    {
        QTemporaryDir dir;
        if (!measure("SQLite", dir.filePath(u"hub.db"_qs), dir.path(), 1, seconds)) return 1;
    }
    const QString cluster = qEnvironmentVariable("WENDRIL_HUB_TEST_PG");
    if (cluster.isEmpty()) {
        std::printf("\n(no WENDRIL_HUB_TEST_PG: PostgreSQL not measured)\n");
        return 0;
    }
    HubSql admin;
    if (!admin.open(cluster, nullptr) || !admin.runScript(u"CREATE DATABASE wendril_bench"_qs)) {
        std::fprintf(stderr, "cannot create the bench database\n");
        return 1;
    }
    QUrl url(cluster);
    url.setPath(u"/wendril_bench"_qs);
    QTemporaryDir dir;
    const bool ok = measure("PostgreSQL", url.toString(), dir.path(), 3, seconds);
    admin.runScript(u"DROP DATABASE wendril_bench WITH (FORCE)"_qs);
    return ok ? 0 : 1;
}
