#include "Certificate.h"
#include "HubSql.h"
#include "common/HubFixture.h"
#include "store/Database.h"
#include "store/Query.h"
#include "wire/CommandText.h"
#include "wire/Wire.h"

#include <QCborMap>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr int RequestTimeout = 1000;

QByteArray header(quint32 length)
{
    QByteArray h(4, '\0');
    qToBigEndian(length, h.data());
    return h;
}

QByteArray framed(const QByteArray &payload)
{
    return header(quint32(payload.size())) + payload;
}

QCborMap goodRequest(const QString &command)
{
    QCborMap m;
    m[u"server"_qs] = Wire::ServerName;
    m[u"guid"_qs] = Wire::DefaultServerGUID;
    m[u"provider"_qs] = u"dspClient2"_qs;
    m[u"mode"_qs] = u"open"_qs;
    m[u"command"_qs] = command;
    return m;
}

QByteArray withField(const QString &key, const QCborValue &value,
                     const QString &command = u"exec proc_Select_ExeVersion "_qs)
{
    QCborMap m = goodRequest(command);
    if (value.isUndefined())
        m.remove(key);
    else
        m[key] = value;
    return framed(m.toCborValue().toCbor());
}

QByteArray command(const QString &text)
{
    return withField(u"command"_qs, text);
}

// What became of one connection.
struct Outcome
{
    bool replied = false;
    std::optional<Wire::Reply> reply;
    qint64 elapsedMs = 0;
};

Outcome exchange(quint16 port, const QByteArray &bytes, int waitMs,
                 const QHostAddress &from = QHostAddress())
{
    Outcome out;
    QTcpSocket s;
    if (!from.isNull()) s.bind(from);
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000)) return out;
    QElapsedTimer timer;
    timer.start();
    s.write(bytes);
    s.waitForBytesWritten(3000);
    Wire::FrameReader reader;
    while (reader.status() == Wire::FrameReader::Status::Incomplete && timer.elapsed() < waitMs) {
        if (s.bytesAvailable() > 0) {
            reader.append(s.read(qMin(reader.missing(), s.bytesAvailable())));
            continue;
        }
        if (s.state() != QAbstractSocket::ConnectedState) break;
        s.waitForReadyRead(int(qMax<qint64>(1, waitMs - timer.elapsed())));
    }
    // After a reply, or none, the server must close the connection.
    if (s.state() == QAbstractSocket::ConnectedState)
        s.waitForDisconnected(int(qMax<qint64>(1, waitMs - timer.elapsed())));
    out.elapsedMs = timer.elapsed();
    if (reader.status() == Wire::FrameReader::Status::Complete) {
        out.replied = true;
        out.reply = Wire::decodeReply(reader.payload());
    }
    if (s.state() == QAbstractSocket::ConnectedState)
        out.elapsedMs = waitMs + 1; // still open: failed to close in time
    return out;
}

using CommandText::build;
using Params = QList<CommandText::Param>;

const QString DemoSchool = u"文德演示驾校"_qs;
const QString SecondSchool = u"第二驾校"_qs;
const QString HeadPassword = u"head password 1"_qs;
const QString ChangerPassword = u"changer password 1"_qs;
const QString SecondPassword = u"second password 1"_qs;

// A request as the trainer sends it.
QByteArray request(const QString &command, const QString &session = {}, const QString &key = {})
{
    return Wire::encodeRequest({Wire::ServerName, Wire::DefaultServerGUID, u"dspClient1"_qs,
                                Wire::ModeOpen, command, session, key});
}

QString profileCommand(const QString &id, const QString &name, const QString &mobile,
                       const QString &school = DemoSchool)
{
    return build(u"proc_Add_Update_EmpInfo"_qs, Params{u""_qs, name, id, u"女"_qs, mobile,
                                                       qint64(25), u"某街2号"_qs, u""_qs, school});
}

QString gradeCommand(const QString &id, const QString &school = DemoSchool, qint64 mark = 96)
{
    return build(u"proc_Insert_SchoolEmpGrade"_qs,
                 Params{u""_qs, id, u"学员"_qs, u"女"_qs, u"13912345678"_qs, qint64(25),
                        u"某街2号"_qs, u""_qs, school, u"科目一"_qs, qint64(1200), mark,
                        u"2026-01-02 03:04:05"_qs});
}

QString loginCommand(const QString &id, const QString &password)
{
    return build(u"proc_Select_SchoolUser"_qs, Params{id, password});
}

QString gradeQuery(const QString &school)
{
    return build(u"proc_Select_SchoolEmpGrade"_qs,
                 Params{u""_qs, u""_qs, u"2000-01-01 00:00:00"_qs, u"2099-12-31 23:59:59"_qs,
                        qint64(0), school});
}

// A grade of one learner for the tests of the grade list; serial makes it a grade of its own
// and varies its mark, subject and the details sent with it.
QString varyingGrade(const QString &id, const QString &name, int serial)
{
    return build(u"proc_Insert_SchoolEmpGrade"_qs,
                 Params{u""_qs, id, name, serial % 2 ? u"男"_qs : u"女"_qs,
                        QStringLiteral("139%1").arg(serial, 8, 10, QChar(u'0')),
                        qint64(18 + serial % 40), u"某街2号"_qs, u""_qs, DemoSchool,
                        serial % 3 ? u"科目一"_qs : u"科目四"_qs, qint64(1000 + serial),
                        qint64(86 + serial % 15),
                        QDateTime(QDate(2026, 1, 2), QTime(3, 0))
                            .addSecs(serial)
                            .toString(u"yyyy-MM-dd HH:mm:ss"_qs)});
}

QHostAddress from(const char *address)
{
    return QHostAddress(QString::fromLatin1(address));
}

// A value of /proc/PID/status in kB, such as VmHWM; -1 when unreadable.
qint64 statusKb(qint64 pid, const QByteArray &name)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

// User plus system CPU time of a process, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

std::vector<std::unique_ptr<QTcpSocket>> idleConnections(quint16 port, const QHostAddress &source,
                                                         int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> out;
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(source);
        s->connectToHost(QHostAddress::LocalHost, port);
        if (!s->waitForConnected(3000)) continue;
        s->write(header(1000));
        s->flush();
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace

class TestHub : public QObject
{
    Q_OBJECT

    HubFixture hub;

    bool stillServes()
    {
        const Outcome o =
            exchange(hub.ports().at(0), command(u"exec proc_Select_ExeVersion "_qs), 5000);
        return o.reply && o.reply->ok && o.reply->columns == QStringList{u"InfoContent"_qs} &&
               o.reply->rows.size() == 1 && o.reply->rows[0][0] == QVariant(u"V9.25"_qs);
    }

    static bool stillServesOn(quint16 port)
    {
        const Outcome o = exchange(port, command(u"exec proc_Select_SchoolInfo "_qs), 5000);
        return o.reply && o.reply->ok;
    }

    Wire::Reply ask(const QString &command, const QString &session = {}, const QString &key = {},
                    const QHostAddress &source = QHostAddress())
    {
        const Outcome o =
            exchange(hub.ports().at(0), request(command, session, key), 10000, source);
        return o.reply ? *o.reply : Wire::Reply::failure(u"no reply"_qs);
    }

    QString session(const QString &login, const QString &password,
                    const QHostAddress &source = QHostAddress())
    {
        const Wire::Reply r = ask(loginCommand(login, password), {}, {}, source);
        return r.ok && r.rows.size() == 1 && r.rows[0][0].toInt() == 1 ? r.session : QString();
    }

    QList<QVariantList> storeRows(const QString &sql, const QVariantList &params = {})
    {
        return hub.storeRows(sql, params);
    }

    // The school's grade list from the server, one "name|ID|sex|mobile|age|科目一|科目四" per row.
    QStringList listed(const QString &token, const QString &from, const QString &to,
                       const QString &idFilter = {}, const QString &nameFilter = {})
    {
        const Wire::Reply r =
            ask(build(u"proc_Select_SchoolEmpGrade"_qs,
                      Params{idFilter, nameFilter, from, to, qint64(0), DemoSchool}),
                token);
        if (!r.ok) return {u"failed: "_qs + r.error};
        QStringList out;
        for (qsizetype i = 0; i < r.rows.size(); ++i) {
            QStringList cells;
            for (qsizetype c = 1; c < r.rows[i].size(); ++c)
                cells.append(r.rows[i][c].toString());
            out.append(r.rows[i][0].toLongLong() == i + 1 ? cells.join(u'|') : u"wrong Num"_qs);
        }
        return out;
    }

    // The same list summed here from the school's stored grades, one by one.
    QStringList summedFromGrades(const QString &from, const QString &to,
                                 const QString &idFilter = {}, const QString &nameFilter = {})
    {
        struct Learner
        {
            qint64 last = -1;
            QString line; // name|ID|sex|mobile|age of the latest grade
            int counts[4] = {0, 0, 0, 0};
        };
        QMap<QString, Learner> learners;
        const auto grades = storeRows(
            u"SELECT g.GradeID, g.EmpID, g.EmpName, g.EmpSex, g.EmpMobile, g.EmpAge, g.SubName, "
            "g.Mark, g.UploadTime FROM SchoolEmpGrade g JOIN School s ON s.SchoolID = g.SchoolID "
            "WHERE s.SchoolName = ?"_qs,
            {DemoSchool});
        for (const QVariantList &g : grades) {
            if (g.size() != 9) return {u"failed"_qs};
            const QString id = g[1].toString(), name = g[2].toString(), upload = g[8].toString();
            if (upload < from || upload > to || !id.toUpper().contains(idFilter.toUpper()) ||
                !name.contains(nameFilter))
                continue;
            Learner &l = learners[id + QChar(0) + name];
            if (g[0].toLongLong() > l.last) {
                l.last = g[0].toLongLong();
                l.line =
                    QStringList{name, id, g[3].toString(), g[4].toString(), g[5].toString()}.join(
                        u'|');
            }
            const int subject = g[6].toString() == u"科目一"_qs ? 0 : 2;
            l.counts[subject] += g[7].toInt() >= 95;
            l.counts[subject + 1] += g[7].toInt() >= 90;
        }
        QList<Learner> sorted = learners.values();
        std::sort(sorted.begin(), sorted.end(),
                  [](const Learner &a, const Learner &b) { return a.last > b.last; });
        QStringList out;
        for (const Learner &l : sorted)
            out.append(l.line + QStringLiteral("|%1/%2|%3/%4")
                                    .arg(l.counts[0])
                                    .arg(l.counts[1])
                                    .arg(l.counts[2])
                                    .arg(l.counts[3]));
        return out;
    }

    // Learners of March 2031, stored in this order so that GradeID grows with it. p-3x's
    // latest grade has its earliest upload; P-1 has two names and grades at a second school;
    // P-6 spans the month with two grades; P-5's many grades of one day make the list look
    // straddlers up one by one in the periods around that day, and scan the others.
    void storeMarchGrades()
    {
        QVERIFY(
            storeRows(u"DELETE FROM SchoolEmpGrade WHERE UploadTime >= '2031-01-01'"_qs).isEmpty());
        const auto schoolID = [this](const QString &name) {
            return hub.storeCount(u"SELECT SchoolID FROM School WHERE SchoolName = ?"_qs, {name});
        };
        const qint64 demo = schoolID(DemoSchool), second = schoolID(SecondSchool);
        const std::tuple<qint64, const char *, const char *, const char *, const char *, int,
                         const char *>
            grades[] = {
                {demo, "P-1", "甲", "女", "科目一", 96, "2031-03-01 10:00:00"},
                {demo, "P-1", "甲", "男", "科目四", 95, "2031-03-05 10:00:00"},
                {demo, "P-1", "乙", "女", "科目四", 99, "2031-03-03 10:00:00"},
                {demo, "P-2", "丙", "男", "科目一", 100, "2031-03-04 12:00:00"},
                {demo, "p-3x", "丁", "男", "科目一", 95, "2031-03-08 10:00:00"},
                {second, "P-1", "甲", "男", "科目一", 100, "2031-03-05 10:00:00"},
                {demo, "P-1", "甲", "女", "科目一", 90, "2031-03-09 10:00:00"},
                {demo, "P-2", "丙", "女", "科目四", 91, "2031-03-04 13:00:00"},
                {demo, "P-1", "乙", "男", "科目一", 89, "2031-03-07 10:00:00"},
                {demo, "p-3x", "丁", "女", "科目四", 97, "2031-03-02 10:00:00"},
                {demo, "P-6", "己", "女", "科目一", 93, "2031-03-01 09:00:00"},
                {demo, "P-6", "己", "男", "科目四", 96, "2031-03-31 09:00:00"},
                {demo, "P-5", "庚", "男", "科目一", 80, "2031-03-15 08:00:00"},
                {demo, "P-5", "庚", "女", "科目四", 94, "2031-03-15 09:00:00"},
                {demo, "P-5", "庚", "男", "科目一", 98, "2031-03-15 10:00:00"},
                {demo, "P-5", "庚", "女", "科目四", 90, "2031-03-15 11:00:00"},
                {demo, "P-5", "庚", "男", "科目一", 95, "2031-03-15 12:00:00"},
                {demo, "P-5", "庚", "女", "科目四", 100, "2031-03-15 13:00:00"},
                {demo, "P-5", "庚", "男", "科目一", 91, "2031-03-15 14:00:00"},
                {demo, "P-5", "庚", "女", "科目四", 89, "2031-03-15 15:00:00"},
            };
        int serial = 0;
        for (const auto &[school, id, name, sex, subject, mark, upload] : grades) {
            ++serial;
            QVERIFY(storeRows(u"INSERT INTO SchoolEmpGrade (SchoolID, EmpID, EmpName, EmpSex, "
                              "EmpMobile, EmpAge, EmpAddress, EmpPic, SubName, UseTime, Mark, "
                              "ReferDate, UploadTime) VALUES (?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, "
                              "?, ?)"_qs,
                              {school, QString::fromUtf8(id), QString::fromUtf8(name),
                               QString::fromUtf8(sex), QStringLiteral("1380000%1").arg(serial),
                               20 + serial, QString::fromUtf8(subject), 1000 + serial, mark,
                               QString::fromUtf8(upload), QString::fromUtf8(upload)})
                        .isEmpty());
        }
    }

    // The server's list equals the plain sum for periods that cut through learners' grades,
    // lie inside them or between them, and for each filter.
    void compareListsOfMarch(const QString &token)
    {
        const std::pair<const char *, const char *> periods[] = {
            {"2031-03-01 00:00:00", "2031-03-31 23:59:59"}, // every learner inside
            {"2031-03-04 00:00:00", "2031-03-31 23:59:59"}, // cuts the first uploads
            {"2031-03-01 00:00:00", "2031-03-06 00:00:00"}, // cuts the last uploads
            {"2031-03-04 00:00:00", "2031-03-06 00:00:00"}, // inside P-1's span
            {"2031-03-05 10:00:00", "2031-03-07 10:00:00"}, // bounds on grades
            {"2031-03-05 10:00:01", "2031-03-07 09:59:59"}, // bounds just beside them
            {"2031-03-06 00:00:00", "2031-03-06 23:59:59"}, // in a gap of straddlers
            {"2031-03-10 00:00:00", "2031-03-31 23:59:59"}, // after most grades
            {"2031-03-05 12:00:00", "2031-03-31 23:59:59"}, // straddlers looked up
            {"2031-03-10 00:00:00", "2031-03-20 23:59:59"}, // P-6 without a grade in it
        };
        const std::pair<const char *, const char *> filters[] = {
            {"", ""}, {"p-", ""}, {"3X", ""}, {"", "乙"}, {"P-1", "甲"}, {"none", ""}};
        for (const auto &[from, to] : periods) {
            for (const auto &[id, name] : filters) {
                const QString f = QString::fromUtf8(from), t = QString::fromUtf8(to),
                              i = QString::fromUtf8(id), n = QString::fromUtf8(name);
                const QStringList expected = summedFromGrades(f, t, i, n);
                QVERIFY(!expected.contains(u"failed"_qs));
                QCOMPARE(listed(token, f, t, i, n), expected);
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(hub.admin({u"init-demo"_qs}), 0);
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, SecondSchool, u"--area"_qs, u"3"_qs,
                            u"--city"_qs, u"北京"_qs}),
                 0);
        for (const auto &[login, school, password] :
             {std::tuple{u"head"_qs, DemoSchool, HeadPassword},
              std::tuple{u"changer"_qs, DemoSchool, ChangerPassword},
              std::tuple{u"second"_qs, SecondSchool, SecondPassword}})
            QCOMPARE(hub.admin({u"add-user"_qs, u"--login"_qs, login, u"--school"_qs, school},
                               password.toUtf8() + '\n'),
                     0);
        QVERIFY(
            hub.start({u"--request-timeout"_qs, QString::number(RequestTimeout), u"--transport"_qs,
                       u"plain"_qs, u"--password-queue"_qs, u"64"_qs, u"--password-threads"_qs,
                       u"2"_qs, u"--login-address-failures"_qs, u"8"_qs}));
        QVERIFY(stillServes());
    }

    // Each bad input gets an error reply or a closed connection in bounded time.
    void badInputIsAnsweredOrClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("errorReply"); // false: closed without a reply

        QTest::newRow("silent client") << QByteArray() << false;
        QTest::newRow("half a header") << QByteArray("\0\0", 2) << false;
        QTest::newRow("truncated payload") << header(100) + QByteArray(10, 'x') << false;
        QTest::newRow("over the size limit") << header(16 * 1024 * 1024 + 1) << true;
        QTest::newRow("over the request limit") << header(64 * 1024 + 1) << true;
        QTest::newRow("largest length") << header(0xffffffffu) << true;
        QTest::newRow("empty frame") << header(0) << true;
        QTest::newRow("not CBOR") << framed("hello") << true;
        QTest::newRow("CBOR array") << framed(QCborValue(QCborArray{1, 2}).toCbor()) << true;
        QTest::newRow("trailing bytes in payload")
            << framed(goodRequest(u"exec proc_Select_ExeVersion "_qs).toCborValue().toCbor() + "x")
            << true;
        QTest::newRow("missing command") << withField(u"command"_qs, QCborValue()) << true;
        QTest::newRow("command not text") << withField(u"command"_qs, 42) << true;
        QTest::newRow("unknown key") << withField(u"extra"_qs, u"x"_qs) << true;
        QTest::newRow("wrong server name") << withField(u"server"_qs, u"Other.rdm"_qs) << true;
        QTest::newRow("wrong GUID")
            << withField(u"guid"_qs, u"{00000000-0000-0000-0000-000000000000}"_qs) << true;
        QTest::newRow("unknown provider") << withField(u"provider"_qs, u"dspClient4"_qs) << true;
        QTest::newRow("bad mode") << withField(u"mode"_qs, u"Active"_qs) << true;
        // {"command": <text of bytes C3 28>} among the good fields: invalid UTF-8.
        {
            QByteArray bad = goodRequest(u"exec proc_Select_DBInfo 'AB'"_qs).toCborValue().toCbor();
            const qsizetype at = bad.indexOf("AB");
            bad[at] = char(0xc3);
            bad[at + 1] = char(0x28);
            QTest::newRow("invalid UTF-8") << framed(bad) << true;
        }
        QTest::newRow("unknown procedure") << command(u"exec proc_Select_Secrets "_qs) << true;
        QTest::newRow("upper-case exec") << command(u"EXEC proc_Select_ExeVersion "_qs) << true;
        QTest::newRow("empty command") << command(u""_qs) << true;
        QTest::newRow("too many parameters")
            << command(u"exec proc_Select_SchoolUser 'a','b','c'"_qs) << true;
        QTest::newRow("too few parameters")
            << command(u"exec proc_Select_SchoolUser 'a'"_qs) << true;
        QTest::newRow("integer for text")
            << command(u"exec proc_Select_SchoolUser 'a',1"_qs) << true;
        QTest::newRow("integer beyond 32 bits")
            << command(u"exec proc_Select_SchoolEmpGrade '','','2013-01-01 00:00:00',"
                       "'2013-01-01 23:59:59',4294967296,''"_qs)
            << true;
        QTest::newRow("unterminated quote") << command(u"exec proc_Select_DBInfo 'abc"_qs) << true;
        QTest::newRow("quote inside text") << command(u"exec proc_Select_DBInfo 'a'b'"_qs) << true;
        QTest::newRow("blank after comma")
            << command(u"exec proc_Select_SchoolUser 'a', 'b'"_qs) << true;
        QTest::newRow("second statement")
            << command(u"exec proc_Select_DBInfo 'x'; DROP TABLE School"_qs) << true;
    }
    void badInputIsAnsweredOrClosed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, errorReply);
        const Outcome o = exchange(hub.ports().at(1), bytes, RequestTimeout + 3000);
        QVERIFY2(o.elapsedMs <= RequestTimeout + 3000, "connection left open");
        if (errorReply) {
            QVERIFY(o.replied);
            QVERIFY(o.reply.has_value());
            QVERIFY(!o.reply->ok);
            QVERIFY(!o.reply->error.isEmpty());
            QVERIFY(o.reply->rows.isEmpty());
        } else {
            QVERIFY(!o.replied);
            QVERIFY(o.elapsedMs >= RequestTimeout - 100);
        }
        QVERIFY(stillServes());
    }

    void stalledClientsDoNotHoldUpOthers()
    {
        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < 40; ++i) {
            stalled.push_back(std::make_unique<QTcpSocket>());
            stalled.back()->connectToHost(QHostAddress::LocalHost, hub.ports().at(i % 3));
            QVERIFY(stalled.back()->waitForConnected(3000));
            stalled.back()->write(header(1000) + "partial");
            stalled.back()->flush();
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 5; ++i)
            QVERIFY(stillServes());
        QVERIFY2(timer.elapsed() < RequestTimeout * 3 / 4,
                 qPrintable(QString::number(timer.elapsed())));
        // And the stalled ones are closed by the request time-out.
        for (auto &s : stalled) {
            if (s->state() == QAbstractSocket::ConnectedState)
                QVERIFY(s->waitForDisconnected(RequestTimeout + 3000));
        }
    }

    void runScriptServesWhileTheTrainerRunsAndStopsAfter()
    {
        QTemporaryDir bin;
        QVERIFY(QFile::link(HubFixture::program(), bin.filePath(u"wendrilhub"_qs)));
        // A stand-in trainer: notes whether the server answers on the port it was given.
        QFile trainer(bin.filePath(u"Wendril"_qs));
        QVERIFY(trainer.open(QIODevice::WriteOnly));
        trainer.write("#!/bin/bash\n"
                      "dir=$(dirname \"$0\")\n"
                      "port=$(sed -n 's/^Port1=//p' \"$dir/Install.ini\" | tr -d '\\r')\n"
                      "cp \"$dir/Install.ini\" \"$dir/seen.ini\"\n"
                      "if exec 3<>/dev/tcp/127.0.0.1/$port; then echo \"$*\" > \"$dir/up\"; fi\n"
                      "exit 3\n");
        trainer.close();
        trainer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        auto run = [&bin](QString *output) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"WENDRIL_HUB_STORE"_qs, bin.filePath(u"store/hub.db"_qs));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(u"/bin/sh"_qs, {QStringLiteral(WENDRIL_SOURCE_DIR) + u"/scripts/run-hub.sh"_qs,
                                    bin.path(), u"--"_qs, u"one"_qs, u"two"_qs});
            if (!p.waitForFinished(60000)) return -1;
            *output = QString::fromUtf8(p.readAll());
            return p.exitCode();
        };
        QString output;
        QCOMPARE(run(&output), 3);
        QVERIFY2(output.contains(u"password"_qs), qPrintable(output));
        QFile up(bin.filePath(u"up"_qs));
        QVERIFY(up.open(QIODevice::ReadOnly));
        QCOMPARE(up.readAll(), QByteArray("one two\n"));
        QFile seen(bin.filePath(u"seen.ini"_qs));
        QVERIFY(seen.open(QIODevice::ReadOnly));
        const QByteArray ini = seen.readAll();
        // The trainer is told the certificate to pin.
        const qsizetype pin = ini.indexOf("CertificateSHA256=") + 18;
        QVERIFY(pin > 18);
        QCOMPARE(ini.mid(pin, 64).size(), 64);
        QVERIFY(QByteArray::fromHex(ini.mid(pin, 64)).size() == 32);
        const qsizetype at = ini.indexOf("Port1=") + 6;
        const quint16 port = quint16(ini.mid(at, ini.indexOf('\r', at) - at).toUInt());
        QVERIFY(port > 0);
        // Stopped with the trainer.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!probe.waitForConnected(1000));
        // The demo password is shown on first use only.
        QCOMPARE(run(&output), 3);
        QVERIFY2(!output.contains(u"password"_qs), qPrintable(output));
    }

    void storeIsReadableByItsOwnerOnly()
    {
        if (hub.onPostgreSQL()) QSKIP("the store is a PostgreSQL database");
        QVERIFY(QFile::exists(hub.storePath()));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(hub.storePath()) & others, QFileDevice::Permissions());
    }

    // A stranger who knows a registered identity number can change nothing in its name.
    void strangerCannotWriteARegisteredLearner_data()
    {
        QTest::addColumn<bool>("grade");
        QTest::addColumn<QString>("strangerKey");
        QTest::newRow("profile without key") << false << QString();
        QTest::newRow("profile with a made-up key") << false << QString(64, u'a');
        QTest::newRow("grade without key") << true << QString();
        QTest::newRow("grade with a made-up key") << true << QString(64, u'a');
    }
    void strangerCannotWriteARegisteredLearner()
    {
        QFETCH(bool, grade);
        QFETCH(QString, strangerKey);
        const QString id = u"K-"_qs + QString::fromLatin1(QTest::currentDataTag());
        const Wire::Reply first = ask(profileCommand(id, u"本人"_qs, u"13500000001"_qs));
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.learnerKey.size(), 64);

        const QString strangerCall = grade ? gradeCommand(id, DemoSchool, 100)
                                           : profileCommand(id, u"冒名"_qs, u"13000000000"_qs);
        const Wire::Reply refused = ask(strangerCall, {}, strangerKey);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, Wire::LearnerKeyRefused);
        QCOMPARE(storeRows(u"SELECT EmpName, EmpMobile FROM Emp WHERE EmpID = ?"_qs, {id}),
                 (QList<QVariantList>{{u"本人"_qs, u"13500000001"_qs}}));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = ?"_qs, {id}),
                 0);

        // The owner's key goes through and issues nothing new.
        const Wire::Reply owner = ask(strangerCall, {}, first.learnerKey);
        QVERIFY2(owner.ok, qPrintable(owner.error));
        QVERIFY(owner.learnerKey.isEmpty());
    }

    // Look-alikes of a registered number are that number (its key needed, its row written),
    // or refused when they hold a character that shows nothing.
    void lookAlikeNumbersAreTheSameLearner_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("error"); // empty: accepted as the registered number
        const QString id = u"11010119900101123X"_qs;
        QTest::newRow("blanks around") << u" "_qs + id + u"\u3000 "_qs << QString();
        QTest::newRow("full-width") << u"１１０１０１１９９００１０１１２３Ｘ"_qs << QString();
        QTest::newRow("zero-width space")
            << id.left(6) + u"\u200b"_qs + id.mid(6) << u"identity number holds invisible characters"_qs;
        QTest::newRow("no-break space inside")
            << id.left(6) + u"\u00a0"_qs + id.mid(6) << u"identity number holds invisible characters"_qs;
        QTest::newRow("byte-order mark")
            << u"\ufeff"_qs + id << u"identity number holds invisible characters"_qs;
    }
    void lookAlikeNumbersAreTheSameLearner()
    {
        QFETCH(QString, sent);
        QFETCH(QString, error);
        const QString id = u"11010119900101123X"_qs;
        QVERIFY(storeRows(u"DELETE FROM LearnerKey WHERE EmpID = ?"_qs, {id}).isEmpty());
        const Wire::Reply first = ask(profileCommand(id, u"本人"_qs, u"13500000001"_qs));
        QVERIFY2(first.ok, qPrintable(first.error));
        const QString before = u"SELECT count(*) FROM Emp WHERE EmpID <> ? AND EmpName = '冒名'"_qs;
        const int strays = hub.storeCount(before, {id});

        const Wire::Reply stranger = ask(profileCommand(sent, u"冒名"_qs, u"13000000000"_qs));
        QVERIFY(!stranger.ok);
        QCOMPARE(stranger.error, error.isEmpty() ? Wire::LearnerKeyRefused : error);
        const Wire::Reply owner =
            ask(profileCommand(sent, u"本人二"_qs, u"13500000002"_qs), {}, first.learnerKey);
        QCOMPARE(owner.ok, error.isEmpty());
        QCOMPARE(storeRows(u"SELECT EmpName FROM Emp WHERE EmpID = ?"_qs, {id}),
                 (QList<QVariantList>{{error.isEmpty() ? u"本人二"_qs : u"本人"_qs}}));
        QCOMPARE(hub.storeCount(before, {id}), strays);
    }

    void schoolResetsTheKeyOfItsOwnLearnersOnly()
    {
        const Wire::Reply first = ask(profileCommand(u"R-1"_qs, u"换电脑"_qs, u"1"_qs));
        QVERIFY(first.ok);
        const QString head = session(u"head"_qs, HeadPassword);
        const QString second = session(u"second"_qs, SecondPassword);
        QVERIFY(!head.isEmpty() && !second.isEmpty());
        const QString reset = build(u"proc_Reset_EmpKey"_qs, Params{u"R-1"_qs});

        QVERIFY(!ask(reset).ok); // not signed in
        const Wire::Reply other = ask(reset, second);
        QVERIFY(!other.ok);
        QCOMPARE(other.error, u"no such learner at this school"_qs);
        QVERIFY(!ask(profileCommand(u"R-1"_qs, u"新电脑"_qs, u"1"_qs)).ok);

        QVERIFY(ask(reset, head).ok);
        // The next computer registers the number afresh; the old key is void.
        const Wire::Reply fresh = ask(profileCommand(u"R-1"_qs, u"新电脑"_qs, u"1"_qs));
        QVERIFY(fresh.ok);
        QCOMPARE(fresh.learnerKey.size(), 64);
        QVERIFY(fresh.learnerKey != first.learnerKey);
        QCOMPARE(ask(profileCommand(u"R-1"_qs, u"旧电脑"_qs, u"1"_qs), {}, first.learnerKey).error,
                 Wire::LearnerKeyRefused);
        QVERIFY(hub.storeCount(
                    u"SELECT count(*) FROM AuditLog WHERE Event = 'learner key reset'"_qs) == 1);
    }

    // Logins flooding in from many addresses are answered "busy" at once and never delay the
    // other procedures.
    void loginFloodDoesNotDelayOtherCalls()
    {
        HubFixture flood;
        QVERIFY(flood.start({u"--transport"_qs, u"plain"_qs}));
        const quint16 port = flood.ports().at(0);
        std::atomic<int> busy{0}, sent{0}, answered{0};
        std::atomic<bool> stop{false};
        QList<QThread *> threads;
        for (int t = 0; t < 32; ++t) {
            threads.append(QThread::create([t, port, &busy, &sent, &answered, &stop] {
                const QHostAddress source(QStringLiteral("127.0.1.%1").arg(t + 1));
                for (int i = 0; !stop; ++i) {
                    ++sent;
                    const Outcome o = exchange(
                        port,
                        request(loginCommand(QStringLiteral("u%1-%2").arg(t).arg(i), u"x"_qs)),
                        10000, source);
                    if (o.reply) ++answered;
                    if (o.reply && o.reply->error == Wire::ServerBusy) ++busy;
                }
            }));
            threads.last()->start();
        }
        // The flood first fills the password queue (however slowly a loaded machine starts the
        // threads); then the other calls are timed while it goes on.
        QElapsedTimer clock;
        clock.start();
        while (busy.load() == 0 && clock.elapsed() < 60000)
            QThread::msleep(20);
        QList<qint64> latencies;
        clock.restart();
        while (clock.elapsed() < 1500) {
            const Outcome o = exchange(port, request(u"exec proc_Select_SchoolInfo "_qs), 10000);
            QVERIFY(o.reply && o.reply->ok);
            latencies.append(o.elapsedMs);
        }
        stop = true;
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        std::sort(latencies.begin(), latencies.end());
        const qint64 p50 = latencies.at(latencies.size() / 2);
        const qint64 p99 = latencies.at(latencies.size() * 99 / 100);
        qInfo("other calls during the flood: median %lld ms, 99th percentile %lld ms", p50, p99);
        QCOMPARE(answered.load(), sent.load());
        QVERIFY(busy.load() > 0);
        // Calls queued behind the logins would wait for the queue every time: the median shows
        // it. A single stall of a loaded machine moves only the tail, which is not asserted.
        QVERIFY2(p50 < 500, qPrintable(QString::number(p50)));
    }
    // The database stops in the middle of calls and comes back: meanwhile every call says
    // "store unavailable" (never a refusal that blames the caller), and afterwards every
    // worker serves again without a restart of the server.
    void storeSurvivesADatabaseRestart()
    {
        if (!hub.onPostgreSQL()) QSKIP("PostgreSQL only");
        const QString stopDb = qEnvironmentVariable("WENDRIL_HUB_TEST_PG_STOP");
        const QString startDb = qEnvironmentVariable("WENDRIL_HUB_TEST_PG_START");
        if (stopDb.isEmpty() || startDb.isEmpty()) QSKIP("the cluster cannot be restarted");
        const auto shell = [](const QString &line) {
            return QProcess::execute(u"sh"_qs, {u"-c"_qs, line + u" >/dev/null"_qs});
        };
        const QString token = session(u"head"_qs, HeadPassword);
        QVERIFY(!token.isEmpty());
        const QString id = u"DBRESTART01"_qs;
        const Wire::Reply first = ask(gradeCommand(id));
        QVERIFY2(first.ok, qPrintable(first.error));
        const QString key = first.learnerKey;
        // Calls that once came back as "not found" of some kind when the store failed.
        const QList<std::pair<QString, QString>> calls{
            {loginCommand(u"head"_qs, HeadPassword), {}},
            {gradeQuery(DemoSchool), token},
            {gradeCommand(id, DemoSchool, 97), token},
            {u"exec proc_Select_ExeVersion "_qs, {}},
        };
        const auto allServe = [&] {
            for (int round = 0; round < 4; ++round) { // reaches every worker
                for (const auto &[command, session] : calls) {
                    const Wire::Reply r = ask(command, session, key);
                    if (!r.ok) return false;
                    if (command.contains(u"SchoolUser"_qs) && r.rows.value(0).value(0) != 1)
                        return false;
                }
            }
            return true;
        };
        QVERIFY(allServe());

        QCOMPARE(shell(stopDb), 0);
        for (const auto &[command, session] : calls) {
            const Wire::Reply r = ask(command, session, key);
            QVERIFY2(!r.ok && r.error == Wire::StoreUnavailable,
                     qPrintable(command + u": "_qs + r.error));
        }
        QCOMPARE(shell(startDb), 0);
        QElapsedTimer back;
        back.start();
        while (!ask(u"exec proc_Select_ExeVersion "_qs).ok && back.elapsed() < 10000)
            QThread::msleep(10);
        const qint64 firstSuccess = back.elapsed();
        qInfo("first successful call %lld ms after the database's return", firstSuccess);
        QVERIFY(firstSuccess < 3000);
        QVERIFY(allServe());
    }

    // A school's own login gets through while many addresses flood the password checks (one
    // worker, eight places): each address waits in one place at most, and the address that
    // asked least goes first.
    void ownerLogsInDuringALoginFlood_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::newRow("8 addresses") << 8;
    }
    void ownerLogsInDuringALoginFlood()
    {
        QFETCH(int, addresses);
        HubFixture flood;
        QCOMPARE(flood.admin({u"init-demo"_qs}), 0);
        QCOMPARE(flood.admin({u"add-user"_qs, u"--login"_qs, u"head"_qs, u"--school"_qs, DemoSchool},
                             HeadPassword.toUtf8() + '\n'),
                 0);
        QVERIFY(flood.start({u"--transport"_qs, u"plain"_qs}));
        const quint16 port = flood.ports().at(0);
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        QList<QThread *> threads;
        // Sixteen callers, each sending from the next of its addresses in turn: more threads
        // on this machine's cores would measure their share of the CPU, not the server.
        constexpr int Callers = 16;
        for (int t = 0; t < Callers; ++t) {
            threads.append(QThread::create([t, addresses, port, &stop, &sent] {
                for (int i = 0; !stop; ++i, ++sent) {
                    const QHostAddress source(
                        QStringLiteral("127.0.2.%1").arg((t + Callers * i) % addresses + 1));
                    exchange(port, request(loginCommand(u"head"_qs, QStringLiteral("x%1").arg(i))),
                             10000, source);
                }
            }));
            threads.last()->start();
        }
        QThread::msleep(500);
        QList<qint64> times;
        int refused = 0;
        for (int i = 0; i < 20; ++i) {
            const Outcome o = exchange(port, request(loginCommand(u"head"_qs, HeadPassword)), 10000);
            const bool in = o.reply && o.reply->ok && o.reply->rows.value(0).value(0) == 1;
            refused += !in;
            times.append(o.elapsedMs);
            QThread::msleep(250); // a person signing in, not a loop
        }
        stop = true;
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        std::sort(times.begin(), times.end());
        qInfo("owner's login with %d addresses flooding (%d flood calls): median %lld ms, worst "
              "%lld ms, %d of 20 refused",
              addresses, sent.load(), times.at(10), times.last(), refused);
        QCOMPARE(refused, 0);
        // Under 1 s on a quiet machine (worst of 20); the median holds it beside other tests.
        QVERIFY2(times.at(10) < 1000, qPrintable(QString::number(times.at(10))));
    }

    // Asked to stop after every worker has used the store, the server ends cleanly: each
    // worker's store connection closes before the program ends (it once crashed there).
    void serverEndsCleanlyAfterItsWorkersUsedTheStore()
    {
        for (int round = 0; round < 4; ++round) {
            HubFixture busy;
            QVERIFY(busy.start({u"--transport"_qs, u"plain"_qs, u"--threads"_qs, u"4"_qs}));
            const quint16 port = busy.ports().at(0);
            QList<QThread *> callers;
            for (int t = 0; t < 6; ++t) {
                callers.append(QThread::create([port, t] {
                    for (int i = 0; i < 15; ++i)
                        exchange(port,
                                 request(t == 0 ? loginCommand(u"nobody"_qs, u"x"_qs)
                                                : u"exec proc_Select_SchoolInfo "_qs),
                                 10000);
                }));
                callers.last()->start();
            }
            for (QThread *t : callers) {
                QVERIFY(t->wait(60000));
                delete t;
            }
            QVERIFY2(busy.stop(), qPrintable(QString::number(round)));
        }
    }

    // One client's idle connections, from one address or many, do not shut out others.
    void idleConnectionsDoNotShutOutOthers_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("perAddress");
        QTest::newRow("one address") << 1 << 100;
        QTest::newRow("many addresses") << 8 << 20;
    }
    void idleConnectionsDoNotShutOutOthers()
    {
        QFETCH(int, addresses);
        QFETCH(int, perAddress);
        HubFixture limited;
        QVERIFY(limited.start({u"--transport"_qs, u"plain"_qs, u"--max-per-address"_qs, u"16"_qs,
                               u"--max-connections"_qs, u"48"_qs}));
        const quint16 port = limited.ports().at(0);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int a = 0; a < addresses; ++a) {
            auto some = idleConnections(port, QHostAddress(QStringLiteral("127.0.3.%1").arg(a + 1)),
                                        perAddress);
            std::move(some.begin(), some.end(), std::back_inserter(idle));
        }
        QTest::qWait(200);
        for (int i = 0; i < 20; ++i) {
            const Outcome o = exchange(port, request(u"exec proc_Select_SchoolInfo "_qs), 5000);
            QVERIFY2(o.reply && o.reply->ok, qPrintable(QString::number(i)));
        }
        QTest::qWait(200);
        QMap<QString, int> open;
        for (const auto &s : idle)
            if (s->state() == QAbstractSocket::ConnectedState) ++open[s->localAddress().toString()];
        int total = 0;
        for (int n : std::as_const(open)) {
            QVERIFY(n <= 16);
            total += n;
        }
        QVERIFY2(total <= 48, qPrintable(QString::number(total)));
    }

    // Frames that claim to be huge, or stall just under the limit, cost little memory.
    void oversizedFramesKeepMemorySmall()
    {
        HubFixture fresh;
        QVERIFY(fresh.start({u"--transport"_qs, u"plain"_qs}));
        const quint16 port = fresh.ports().at(0);
        const QByteArray chunk(256 * 1024, 'x');
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 64; ++i) {
            auto big = std::make_unique<QTcpSocket>();
            big->bind(QHostAddress(QStringLiteral("127.0.4.%1").arg(i + 1)));
            big->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(big->waitForConnected(3000));
            big->write(header(16 * 1024 * 1024));
            for (int c = 0; c < 4; ++c)
                big->write(chunk);
            sockets.push_back(std::move(big));
            auto stalled = std::make_unique<QTcpSocket>();
            stalled->bind(QHostAddress(QStringLiteral("127.0.5.%1").arg(i + 1)));
            stalled->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(stalled->waitForConnected(3000));
            stalled->write(header(64 * 1024) + QByteArray(64 * 1024 - 1, 'y'));
            sockets.push_back(std::move(stalled));
        }
        QTest::qWait(500);
        QVERIFY(stillServesOn(port));
        const qint64 peakKb = statusKb(fresh.pid(), "VmHWM");
        QVERIFY(peakKb > 0);
        QVERIFY2(peakKb < 100 * 1024, qPrintable(QString::number(peakKb)));
    }

    // Failed logins hold up that address, for that login and overall; never the login
    // elsewhere. Parallel tries are counted exactly.
    void failedLoginsSlowTheAddressNotTheLogin()
    {
        const QHostAddress guesser = from("127.0.2.1");
        for (int i = 0; i < 5; ++i)
            QVERIFY(session(u"head"_qs, u"wrong guess"_qs, guesser).isEmpty());
        QVERIFY(session(u"head"_qs, HeadPassword, guesser).isEmpty());
        QVERIFY(!session(u"head"_qs, HeadPassword, from("127.0.2.2")).isEmpty());
        QVERIFY(!session(u"changer"_qs, ChangerPassword, guesser).isEmpty());

        // Many logins from one address: the address is held up, also for a new login.
        const QHostAddress sprayer = from("127.0.2.3");
        for (int i = 0; i < 8; ++i)
            QVERIFY(session(QStringLiteral("guess%1").arg(i), u"x"_qs, sprayer).isEmpty());
        QVERIFY(session(u"second"_qs, SecondPassword, sprayer).isEmpty());
        QVERIFY(!session(u"second"_qs, SecondPassword, from("127.0.2.4")).isEmpty());

        // 32 tries at once, each sent again while the address's place is taken ("busy"): five
        // are checked, the rest refused unchecked.
        const QHostAddress racer = from("127.0.2.5");
        QList<QThread *> threads;
        for (int t = 0; t < 32; ++t) {
            threads.append(QThread::create([this, racer] {
                for (int i = 0; i < 1000; ++i) {
                    const Outcome o =
                        exchange(hub.ports().at(0), request(loginCommand(u"head"_qs, u"race"_qs)),
                                 20000, racer);
                    if (!o.reply || o.reply->error != Wire::ServerBusy) break;
                }
            }));
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM AuditLog WHERE Event = 'login failed' "
                                "AND Address = '127.0.2.5'"_qs),
                 5);
    }

    void passwordChangeAndLogoutEndSessions()
    {
        const QString first = session(u"changer"_qs, ChangerPassword);
        const QString second = session(u"changer"_qs, ChangerPassword);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(ask(gradeQuery(DemoSchool), first).ok);

        QVERIFY(ask(u"exec proc_Logout_SchoolUser "_qs, first).ok);
        QCOMPARE(ask(gradeQuery(DemoSchool), first).error, u"not signed in"_qs);
        QVERIFY(ask(gradeQuery(DemoSchool), second).ok);

        const auto change = [](const QString &current, const QString &fresh) {
            return build(u"proc_Update_SchoolUserPassword"_qs, Params{current, fresh});
        };
        const QString newPassword = u"a new password 2"_qs;
        QCOMPARE(ask(change(u"wrong one here"_qs, newPassword), second).error,
                 u"current password wrong"_qs);
        QVERIFY(!ask(change(ChangerPassword, u"short"_qs), second).ok);
        QVERIFY(!ask(change(ChangerPassword, newPassword)).ok); // not signed in
        const Wire::Reply changed = ask(change(ChangerPassword, newPassword), second);
        QVERIFY2(changed.ok, qPrintable(changed.error));
        QCOMPARE(changed.session.size(), 64);
        QCOMPARE(ask(gradeQuery(DemoSchool), second).error, u"not signed in"_qs);
        QVERIFY(ask(gradeQuery(DemoSchool), changed.session).ok);
        QVERIFY(session(u"changer"_qs, ChangerPassword).isEmpty());
        QVERIFY(!session(u"changer"_qs, newPassword).isEmpty());

        // The admin command's new password ends the sessions as well.
        QCOMPARE(
            hub.admin({u"add-user"_qs, u"--login"_qs, u"changer"_qs, u"--school"_qs, DemoSchool},
                      ChangerPassword.toUtf8() + '\n'),
            0);
        QCOMPARE(ask(gradeQuery(DemoSchool), changed.session).error, u"not signed in"_qs);
    }

    void schoolRemovesALearnerEntirely()
    {
        QVERIFY(session(u"head"_qs, u"wrong guess"_qs, from("127.0.2.9")).isEmpty());
        const QString id = u"110101199001011234"_qs;
        const QString mobile = u"13712345678"_qs;
        const Wire::Reply registered = ask(profileCommand(id, u"要删除"_qs, mobile));
        QVERIFY(registered.ok);
        QVERIFY(ask(gradeCommand(id), {}, registered.learnerKey).ok);
        const QString head = session(u"head"_qs, HeadPassword);
        const QString second = session(u"second"_qs, SecondPassword);
        const QString remove = build(u"proc_Delete_SchoolEmp"_qs, Params{id});

        QCOMPARE(ask(remove, second).error, u"no such learner at this school"_qs);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Emp WHERE EmpID = ?"_qs, {id}), 1);
        QVERIFY(ask(remove, head).ok);
        for (const char *table : {"Emp", "SchoolEmpGrade", "LearnerKey"})
            QCOMPARE(hub.storeCount(QStringLiteral("SELECT count(*) FROM %1 WHERE EmpID = ?")
                                        .arg(QLatin1StringView(table)),
                                    {id}),
                     0);
        QCOMPARE(ask(remove, head).error, u"no such learner at this school"_qs);

        // The log tells what happened, and holds no identity number, mobile or password.
        QVERIFY(hub.storeCount(
                    u"SELECT count(*) FROM AuditLog WHERE Event = 'learner removed'"_qs) == 1);
        QVERIFY(hub.storeCount(u"SELECT count(*) FROM AuditLog WHERE Event = 'login'"_qs) > 0);
        QVERIFY(hub.storeCount(u"SELECT count(*) FROM AuditLog WHERE Event = 'login failed'"_qs) >
                0);
        QString printed;
        QCOMPARE(hub.admin({u"audit-log"_qs, u"--limit"_qs, u"1000"_qs}, {}, &printed), 0);
        QVERIFY(printed.contains(u"\tlearner removed\t"_qs));
        QVERIFY(!printed.contains(id) && !printed.contains(mobile));
        for (const QVariantList &row : storeRows(u"SELECT * FROM AuditLog"_qs)) {
            for (const QVariant &cell : row) {
                const QString text = cell.toString();
                for (const QString &secret :
                     {id, mobile, HeadPassword, SecondPassword, ChangerPassword, u"wrong guess"_qs})
                    QVERIFY2(!text.contains(secret), qPrintable(text));
            }
        }
    }

    void gradeForASecondSchoolIsStored()
    {
        const Wire::Reply first = ask(gradeCommand(u"S-2"_qs, DemoSchool));
        QVERIFY(first.ok);
        QVERIFY(ask(gradeCommand(u"S-2"_qs, SecondSchool), {}, first.learnerKey).ok);
        QVERIFY(ask(gradeCommand(u"S-2"_qs, SecondSchool), {}, first.learnerKey).ok);
        QCOMPARE(hub.storeCount(u"SELECT count(DISTINCT SchoolID) FROM SchoolEmpGrade "
                                "WHERE EmpID = 'S-2'"_qs),
                 2);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'S-2'"_qs), 2);
    }

    // Several servers on one store serve one set of learners and sessions.
    void serversShareOneStore()
    {
        HubFixture other;
        other.shareStoreOf(hub);
        QVERIFY(other.start({u"--transport"_qs, u"plain"_qs}));
        const quint16 there = other.ports().at(2);
        const Outcome registered =
            exchange(there, request(profileCommand(u"SHARED-1"_qs, u"两台"_qs, u"1"_qs)), 5000);
        QVERIFY(registered.reply && registered.reply->ok);
        const Wire::Reply here =
            ask(gradeCommand(u"SHARED-1"_qs), {}, registered.reply->learnerKey);
        QVERIFY2(here.ok, qPrintable(here.error));
        QCOMPARE(ask(profileCommand(u"SHARED-1"_qs, u"冒名"_qs, u"1"_qs)).error,
                 Wire::LearnerKeyRefused);
        const QString token = session(u"head"_qs, HeadPassword);
        const Outcome listed = exchange(there, request(gradeQuery(DemoSchool), token), 5000);
        QVERIFY(listed.reply && listed.reply->ok);
        bool seen = false;
        for (const QVariantList &row : listed.reply->rows)
            seen = seen || row.value(2).toString() == u"SHARED-1"_qs;
        QVERIFY(seen);
    }

    // At the descriptor limit the server neither spins nor stops accepting, also when the
    // limit is below what it keeps for the store and the workers.
    void descriptorLimitNeitherSpinsNorStops_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("64") << 64;
        QTest::newRow("40, below the reserve") << 40;
    }
    void descriptorLimitNeitherSpinsNorStops()
    {
        QFETCH(int, limit);
        HubFixture tight;
        tight.setDescriptorLimit(limit);
        QVERIFY(tight.start({u"--transport"_qs, u"plain"_qs, u"--request-timeout"_qs, u"5000"_qs}));
        const quint16 port = tight.ports().at(0);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int a = 0; a < 4; ++a) {
            auto some =
                idleConnections(port, QHostAddress(QStringLiteral("127.0.6.%1").arg(a + 1)), 40);
            std::move(some.begin(), some.end(), std::back_inserter(idle));
        }
        QTest::qWait(200);
        const qint64 before = cpuTicks(tight.pid());
        QTest::qWait(1000);
        const qint64 spent = cpuTicks(tight.pid()) - before;
        QVERIFY2(spent < 30, qPrintable(QString::number(spent)));
        QVERIFY(stillServesOn(port));
        idle.clear();
        QVERIFY(stillServesOn(port));
    }

    void listenBacklogIsLarge()
    {
        QProcess ss;
        ss.start(u"ss"_qs, {u"-ltnH"_qs, QStringLiteral("sport = :%1").arg(hub.ports().at(0))});
        if (!ss.waitForFinished(5000) || ss.exitCode() != 0) QSKIP("ss is not available");
        const QList<QByteArray> fields = ss.readAll().simplified().split(' ');
        QVERIFY(fields.size() > 2);
        QVERIFY2(fields[2].toInt() >= 511, fields[2].constData());
    }

    void adminPasswordsHaveTwelveCharacters_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("eleven") << u"elevenchars"_qs << 1;
        QTest::newRow("twelve") << u"twelve chars"_qs << 0;
        QTest::newRow("eleven Chinese") << u"一二三四五六七八九十甲"_qs << 1;
        QTest::newRow("twelve Chinese") << u"一二三四五六七八九十甲乙"_qs << 0;
    }
    void adminPasswordsHaveTwelveCharacters()
    {
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        QCOMPARE(
            hub.admin({u"add-user"_qs, u"--login"_qs, u"pw-test"_qs, u"--school"_qs, SecondSchool},
                      password.toUtf8() + '\n'),
            exitCode);
    }

    void logosAreCappedAtOneMebibyte_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("1 MiB") << 1024 * 1024 << 0;
        QTest::newRow("1 MiB and a byte") << 1024 * 1024 + 1 << 1;
    }
    void logosAreCappedAtOneMebibyte()
    {
        QFETCH(int, bytes);
        QFETCH(int, exitCode);
        QFile logo(hub.folder() + u"/big.png"_qs);
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.write(QByteArray(bytes, 'p'));
        logo.close();
        const QString name = QStringLiteral("大标志%1").arg(bytes);
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, name, u"--area"_qs, u"2"_qs,
                            u"--city"_qs, u"广州"_qs, u"--logo"_qs, logo.fileName()}),
                 exitCode);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM School WHERE SchoolName = ?"_qs, {name}),
                 qint64(exitCode == 0));
    }

    // The admin command makes the deployment's certificate once and tells the trainer its pin.
    void adminCommandMakesTheCertificateAndWritesThePin()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(u"c.pem"_qs);
        const QString key = dir.filePath(u"k.pem"_qs);
        const QString ini = dir.filePath(u"Install.ini"_qs);
        QStringList prints;
        for (int run = 0; run < 2; ++run) {
            QString output;
            QCOMPARE(hub.admin({u"--certificate"_qs, cert, u"--key"_qs, key, u"certificate"_qs,
                                u"--install-ini"_qs, ini},
                               {}, &output),
                     0);
            prints.append(output.section(u"SHA-256 "_qs, 1).trimmed());
        }
        QCOMPARE(prints[0].size(), 64);
        QCOMPARE(prints[1], prints[0]); // made once, kept after
        QCOMPARE(Certificate::fingerprint(cert), prints[0]);
        QFile written(ini);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray line = "CertificateSHA256=" + prints[0].toLatin1();
        QVERIFY(written.readAll().contains(line));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QCOMPARE(QFile::permissions(key) & others, QFileDevice::Permissions());
    }

    void plainTcpIsServedOnLoopbackOnly()
    {
        QTemporaryDir dir;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(HubFixture::program(),
                {u"--store"_qs, dir.filePath(u"hub.db"_qs), u"--ports"_qs, u"0,0,0"_qs,
                 u"--address"_qs, u"0.0.0.0"_qs, u"--transport"_qs, u"plain"_qs});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAll().contains("loopback"));
    }

    // After each kind of change the list still equals the sum of the stored grades.
    void gradeListMatchesTheStoredGrades_data()
    {
        QTest::addColumn<QString>("deleteID"); // with a name: its grades in the period
        QTest::addColumn<QString>("deleteName");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("storeChange"); // a statement run on the store instead
        QTest::newRow("as uploaded")
            << QString() << QString() << QString() << QString() << QString();
        QTest::newRow("middle grade deleted") << u"P-1"_qs << u"甲"_qs << u"2031-03-05 00:00:00"_qs
                                              << u"2031-03-05 23:59:59"_qs << QString();
        QTest::newRow("first upload deleted") << u"P-1"_qs << u"甲"_qs << u"2031-03-01 00:00:00"_qs
                                              << u"2031-03-01 23:59:59"_qs << QString();
        QTest::newRow("last upload deleted") << u"P-1"_qs << u"甲"_qs << u"2031-03-09 00:00:00"_qs
                                             << u"2031-03-09 23:59:59"_qs << QString();
        QTest::newRow("latest grade deleted, uploaded first")
            << u"p-3x"_qs << u"丁"_qs << u"2031-03-02 00:00:00"_qs << u"2031-03-02 23:59:59"_qs
            << QString();
        QTest::newRow("every grade of one name deleted")
            << u"P-1"_qs << u"乙"_qs << u"2031-03-01 00:00:00"_qs << u"2031-03-31 23:59:59"_qs
            << QString();
        QTest::newRow("learner removed")
            << u"P-2"_qs << QString() << QString() << QString() << QString();
        QTest::newRow("upload time changed in the store")
            << QString() << QString() << QString() << QString()
            << u"UPDATE SchoolEmpGrade SET UploadTime = '2031-03-10 08:00:00' "
               "WHERE EmpID = 'P-2' AND Mark = 100"_qs;
        QTest::newRow("grade moved to the other name in the store")
            << QString() << QString() << QString() << QString()
            << u"UPDATE SchoolEmpGrade SET EmpName = '乙' "
               "WHERE EmpID = 'P-1' AND EmpName = '甲' AND Mark = 95"_qs;
    }
    void gradeListMatchesTheStoredGrades()
    {
        QFETCH(QString, deleteID);
        QFETCH(QString, deleteName);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, storeChange);
        storeMarchGrades();
        const QString token = session(u"head"_qs, HeadPassword);
        QVERIFY(!token.isEmpty());
        if (!deleteName.isEmpty()) {
            QVERIFY(
                ask(build(u"proc_Delete_SchoolEmpGrade"_qs, Params{deleteID, deleteName, from, to}),
                    token)
                    .ok);
        } else if (!deleteID.isEmpty()) {
            QVERIFY(ask(build(u"proc_Delete_SchoolEmp"_qs, Params{deleteID}), token).ok);
        }
        if (!storeChange.isEmpty()) QVERIFY(storeRows(storeChange).isEmpty());
        compareListsOfMarch(token);
    }

    // A store from before the summary gets it from its grades when it is opened.
    void summaryIsBuiltForAnOlderStore()
    {
        storeMarchGrades();
        const QStringList drops =
            hub.onPostgreSQL()
                ? QStringList{u"DROP TRIGGER SchoolEmpGradeSumKeep ON SchoolEmpGrade"_qs,
                              u"DROP TABLE SchoolEmpGradeSum"_qs}
                : QStringList{u"DROP TRIGGER SchoolEmpGradeSumOnInsert"_qs,
                              u"DROP TRIGGER SchoolEmpGradeSumOnDelete"_qs,
                              u"DROP TRIGGER SchoolEmpGradeSumOnUpdate"_qs,
                              u"DROP TABLE SchoolEmpGradeSum"_qs};
        HubSql store;
        QVERIFY(store.open(hub.storePath(), nullptr));
        for (const QString &drop : drops)
            QVERIFY2(store.runScript(drop), qPrintable(store.lastError()));
        // A grade stored while there is no summary.
        QVERIFY(storeRows(u"INSERT INTO SchoolEmpGrade (SchoolID, EmpID, EmpName, EmpSex, "
                          "EmpMobile, EmpAge, EmpAddress, EmpPic, SubName, UseTime, Mark, "
                          "ReferDate, UploadTime) SELECT SchoolID, 'P-4', '戊', '女', '1', 40, "
                          "'', '', '科目四', 1, 98, '2031-03-06 09:00:00', "
                          "'2031-03-06 09:00:00' FROM School WHERE SchoolName = ?"_qs,
                          {DemoSchool})
                    .isEmpty());
        HubFixture reopened;
        reopened.shareStoreOf(hub);
        QVERIFY(reopened.start({u"--transport"_qs, u"plain"_qs}));
        reopened.stop();
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGradeSum WHERE EmpID = 'P-4'"_qs),
                 1);
        compareListsOfMarch(session(u"head"_qs, HeadPassword));
        // Opening it again leaves the summary as it is.
        QVERIFY(reopened.start({u"--transport"_qs, u"plain"_qs}));
        reopened.stop();
        QCOMPARE(hub.storeCount(u"SELECT sum(Grades) FROM SchoolEmpGradeSum"_qs),
                 hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade"_qs));
    }

    // Two servers on one store uploading grades of one learner while the school deletes them
    // keep the list exact.
    void concurrentChangesKeepTheListExact()
    {
        HubFixture other;
        other.shareStoreOf(hub);
        QVERIFY(other.start({u"--transport"_qs, u"plain"_qs}));
        const QString id = u"BUSY-1"_qs, name = u"忙"_qs;
        const Wire::Reply first = ask(varyingGrade(id, name, 0));
        QVERIFY2(first.ok, qPrintable(first.error));
        const QString token = session(u"head"_qs, HeadPassword);
        const quint16 ports[] = {hub.ports().at(0), other.ports().at(1)};
        std::atomic<int> failed{0};
        QList<QThread *> threads;
        for (int t = 0; t < 6; ++t) {
            threads.append(QThread::create([&, t] {
                for (int i = 0; i < 15; ++i) {
                    const Outcome o = exchange(
                        ports[(t + i) % 2],
                        request(varyingGrade(id, name, 1 + 100 * t + i), {}, first.learnerKey),
                        10000);
                    failed += !o.reply || !o.reply->ok;
                }
            }));
        }
        threads.append(QThread::create([&] {
            for (int i = 0; i < 6; ++i) {
                QThread::msleep(15);
                const Outcome o = exchange(ports[i % 2],
                                           request(build(u"proc_Delete_SchoolEmpGrade"_qs,
                                                         Params{id, name, u"2000-01-01 00:00:00"_qs,
                                                                u"2099-12-31 23:59:59"_qs}),
                                                   token),
                                           10000);
                failed += !o.reply || !o.reply->ok;
            }
        }));
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(failed.load(), 0);
        QVERIFY(ask(varyingGrade(id, name, 999), {}, first.learnerKey).ok);
        const QString from = u"2000-01-01 00:00:00"_qs, to = u"2099-12-31 23:59:59"_qs;
        QCOMPARE(listed(token, from, to, id), summedFromGrades(from, to, id));
        QCOMPARE(hub.storeCount(u"SELECT Grades FROM SchoolEmpGradeSum WHERE EmpID = ?"_qs, {id}),
                 hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = ?"_qs, {id}));
    }

    // Last: it converts the store's upload times. A server whose clock is in another zone
    // stamps uploads in UTC, and converts the local upload times of an older store once.
    void uploadTimesAreUtcWhateverTheServersZone()
    {
        // An older store: an upload time in the server's local time, and no mark of the change.
        QVERIFY(storeRows(u"DELETE FROM StoreChange"_qs).isEmpty());
        QVERIFY(storeRows(u"INSERT INTO SchoolEmpGrade (SchoolID, EmpID, EmpName, EmpSex, "
                          "EmpMobile, EmpAge, EmpAddress, EmpPic, SubName, UseTime, Mark, "
                          "ReferDate, UploadTime) SELECT SchoolID, 'Z-old', '辛', '女', '1', 40, "
                          "'', '', '科目四', 1, 98, '2031-05-01 07:00:00', "
                          "'2031-05-01 08:00:00' FROM School WHERE SchoolName = ?"_qs,
                          {DemoSchool})
                    .isEmpty());
        const QString uploadOf = u"SELECT UploadTime FROM SchoolEmpGrade WHERE EmpID = ?"_qs;
        // Eight hours east of UTC, as a POSIX zone (no zone database needed).
        HubFixture east;
        east.shareStoreOf(hub);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TZ"_qs, u"CST-8"_qs);
        east.setEnvironment(env);
        QVERIFY(east.start({u"--transport"_qs, u"plain"_qs}));
        QCOMPARE(storeRows(uploadOf, {u"Z-old"_qs}),
                 QList<QVariantList>{{u"2031-05-01 00:00:00"_qs}});

        const Outcome o = exchange(east.ports().at(0), request(gradeCommand(u"Z-new"_qs)), 10000);
        QVERIFY(o.reply && o.reply->ok);
        const auto stamped = storeRows(uploadOf, {u"Z-new"_qs});
        QCOMPARE(stamped.size(), 1);
        QDateTime at = QDateTime::fromString(stamped[0][0].toString(), u"yyyy-MM-dd HH:mm:ss"_qs);
        at.setTimeZone(QTimeZone::utc());
        QVERIFY2(qAbs(at.secsTo(QDateTime::currentDateTimeUtc())) < 3600,
                 qPrintable(stamped[0][0].toString())); // local time would be 8 hours off

        // Opened again, nothing is converted twice.
        QVERIFY(east.stop());
        QVERIFY(east.start({u"--transport"_qs, u"plain"_qs}));
        QVERIFY(east.stop());
        QCOMPARE(storeRows(uploadOf, {u"Z-old"_qs}),
                 QList<QVariantList>{{u"2031-05-01 00:00:00"_qs}});
        QCOMPARE(storeRows(uploadOf, {u"Z-new"_qs}), stamped);
    }

    void cleanupTestCase() { hub.stop(); }
};

QTEST_GUILESS_MAIN(TestHub)
#include "test_hub.moc"
