#include "common/HubFixture.h"
#include "school/Wire.h"

#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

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

Outcome exchange(quint16 port, const QByteArray &bytes, int waitMs)
{
    Outcome out;
    QTcpSocket s;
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

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(hub.admin({u"init-demo"_qs}), 0);
        QVERIFY(hub.start({u"--request-timeout"_qs, QString::number(RequestTimeout),
                           u"--transport"_qs, u"plain"_qs}));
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
        QVERIFY(QFile::exists(hub.storePath()));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(hub.storePath()) & others, QFileDevice::Permissions());
    }

    void cleanupTestCase() { hub.stop(); }
};

QTEST_GUILESS_MAIN(TestHub)
#include "test_hub.moc"
