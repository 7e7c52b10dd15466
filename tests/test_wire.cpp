#include "wire/CommandText.h"
#include "wire/Wire.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTest>
#include <QtEndian>

#include <limits>

using CommandText::Call;
using CommandText::Param;

Q_DECLARE_METATYPE(Call)

namespace {

QByteArray mapBytes(const QCborMap &m)
{
    return m.toCborValue().toCbor();
}

QCborMap request()
{
    QCborMap m;
    m[u"server"_qs] = Wire::ServerName;
    m[u"guid"_qs] = Wire::DefaultServerGUID;
    m[u"provider"_qs] = u"dspClient1"_qs;
    m[u"mode"_qs] = u"open"_qs;
    m[u"command"_qs] = u"exec proc_Select_ExeVersion "_qs;
    return m;
}

} // namespace

class TestWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesTheCommandGrammar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Call>("call");
        QTest::newRow("no parameters, trailing blank")
            << u"exec proc_Select_ExeVersion "_qs << Call{u"proc_Select_ExeVersion"_qs, {}};
        QTest::newRow("no parameters, no blank")
            << u"exec proc_Select_ExeVersion"_qs << Call{u"proc_Select_ExeVersion"_qs, {}};
        QTest::newRow("one text") << u"exec proc_Select_DBInfo 'WebSchoolURL'"_qs
                                  << Call{u"proc_Select_DBInfo"_qs, {u"WebSchoolURL"_qs}};
        QTest::newRow("one text, trailing blank")
            << u"exec proc_Select_DBInfo 'SchoolIDRegisterURL' "_qs
            << Call{u"proc_Select_DBInfo"_qs, {u"SchoolIDRegisterURL"_qs}};
        QTest::newRow("doubled quotes") << u"exec p 'it''s','''','''''x'''"_qs
                                        << Call{u"p"_qs, {u"it's"_qs, u"'"_qs, u"''x'"_qs}};
        QTest::newRow("empty texts and integers")
            << u"exec p '',0,-12,'a',2147483648"_qs
            << Call{u"p"_qs, {u""_qs, qint64(0), qint64(-12), u"a"_qs, qint64(2147483648LL)}};
        QTest::newRow("blanks, commas and lines inside text")
            << u"exec p ' a, b \n c ','科目一'"_qs
            << Call{u"p"_qs, {u" a, b \n c "_qs, u"科目一"_qs}};
    }
    void parsesTheCommandGrammar()
    {
        QFETCH(QString, text);
        QFETCH(Call, call);
        QString why;
        const auto parsed = CommandText::parse(text, &why);
        QVERIFY2(parsed.has_value(), qPrintable(why));
        QCOMPARE(parsed->procedure, call.procedure);
        QVERIFY(parsed->params == call.params);
        // What build writes parses back to the same call.
        QVERIFY(CommandText::parse(CommandText::build(call.procedure, call.params)) == call);
    }

    void refusesEverythingElse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << u""_qs;
        QTest::newRow("no exec") << u"proc_Select_ExeVersion "_qs;
        QTest::newRow("upper-case exec") << u"EXEC proc_Select_ExeVersion "_qs;
        QTest::newRow("two blanks after exec") << u"exec  p"_qs;
        QTest::newRow("exec alone") << u"exec "_qs;
        QTest::newRow("name starting with a digit") << u"exec 1p"_qs;
        QTest::newRow("two blanks after the name") << u"exec p  'a'"_qs;
        QTest::newRow("two trailing blanks") << u"exec p 'a'  "_qs;
        QTest::newRow("unterminated text") << u"exec p 'abc"_qs;
        QTest::newRow("lone quote") << u"exec p '"_qs;
        QTest::newRow("quote inside text") << u"exec p 'a'b'"_qs;
        QTest::newRow("blank after comma") << u"exec p 'a', 'b'"_qs;
        QTest::newRow("blank before comma") << u"exec p 'a' ,'b'"_qs;
        QTest::newRow("trailing comma") << u"exec p 'a',"_qs;
        QTest::newRow("leading comma") << u"exec p ,'a'"_qs;
        QTest::newRow("two commas") << u"exec p 'a',,'b'"_qs;
        QTest::newRow("bare word") << u"exec p abc"_qs;
        QTest::newRow("minus alone") << u"exec p -"_qs;
        QTest::newRow("plus sign") << u"exec p +1"_qs;
        QTest::newRow("decimal point") << u"exec p 1.5"_qs;
        QTest::newRow("19 digits") << u"exec p 1234567890123456789"_qs;
        QTest::newRow("double quotes") << u"exec p \"a\""_qs;
        QTest::newRow("statement after") << u"exec p 'a'; DROP TABLE School"_qs;
        QTest::newRow("comment after") << u"exec p 'a'--"_qs;
        QTest::newRow("tab separator") << u"exec\tp"_qs;
        QTest::newRow("33 parameters") << u"exec p "_qs + QStringList(33, u"1"_qs).join(u',');
        QTest::newRow("65-letter name") << u"exec "_qs + QString(65, u'p');
    }
    void refusesEverythingElse()
    {
        QFETCH(QString, text);
        QString why;
        QVERIFY(!CommandText::parse(text, &why).has_value());
        QVERIFY(!why.isEmpty());
    }

    void quotingDoublesInnerQuotes()
    {
        QCOMPARE(CommandText::quoted(u"O'Neil"_qs), u"'O''Neil'"_qs);
        QCOMPARE(CommandText::quoted(u""_qs), u"''"_qs);
        QCOMPARE(CommandText::build(u"proc_Select_ExeVersion"_qs, {}),
                 u"exec proc_Select_ExeVersion "_qs);
        QCOMPARE(CommandText::build(u"proc_Select_DBInfo"_qs, {u"WebSchoolURL"_qs}),
                 u"exec proc_Select_DBInfo 'WebSchoolURL'"_qs);
    }

    void framesArriveInAnyPieces()
    {
        Wire::Reply reply;
        reply.ok = true;
        reply.columns = {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs};
        reply.rows = {
            {QVariant(), qint64(-5), u"科目一 '95'"_qs, QByteArray("\0\x01\xff", 3), true},
            {qint64(1) << 40, qint64(0), u""_qs, QByteArray(), 2.5}};
        reply.session = u"abc"_qs;
        const QByteArray frame = Wire::encodeReply(reply);
        for (qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), frame.size()}) {
            Wire::FrameReader reader;
            for (qsizetype at = 0; at < frame.size(); at += piece) {
                QCOMPARE(reader.status(), Wire::FrameReader::Status::Incomplete);
                QCOMPARE(
                    reader.append(QByteArrayView(frame).sliced(at, qMin(piece, frame.size() - at))),
                    qMin(piece, frame.size() - at));
            }
            QCOMPARE(reader.status(), Wire::FrameReader::Status::Complete);
            QCOMPARE(reader.append("more"), 0);
            const auto back = Wire::decodeReply(reader.payload());
            QVERIFY(back.has_value());
            QCOMPARE(back->ok, true);
            QCOMPARE(back->columns, reply.columns);
            QCOMPARE(back->session, reply.session);
            QCOMPARE(back->rows.size(), 2);
            QVERIFY(back->rows[0][0].isNull());
            QCOMPARE(back->rows[0][1].toLongLong(), -5);
            QCOMPARE(back->rows[0][2].toString(), u"科目一 '95'"_qs);
            QCOMPARE(back->rows[0][3].toByteArray(), QByteArray("\0\x01\xff", 3));
            QCOMPARE(back->rows[0][4].toBool(), true);
            QCOMPARE(back->rows[1][0].toLongLong(), qint64(1) << 40);
            QCOMPARE(back->rows[1][4].toDouble(), 2.5);
        }
    }

    void headersAreChecked_data()
    {
        QTest::addColumn<quint32>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("zero") << 0u << int(Wire::FrameReader::Status::Empty);
        QTest::newRow("limit") << quint32(Wire::MaxPayloadSize)
                               << int(Wire::FrameReader::Status::Incomplete);
        QTest::newRow("over the limit")
            << quint32(Wire::MaxPayloadSize + 1) << int(Wire::FrameReader::Status::TooLarge);
        QTest::newRow("largest") << 0xffffffffu << int(Wire::FrameReader::Status::TooLarge);
    }
    void headersAreChecked()
    {
        QFETCH(quint32, length);
        QFETCH(int, status);
        char h[4];
        qToBigEndian(length, h);
        Wire::FrameReader reader;
        QCOMPARE(reader.append(QByteArrayView(h, 4)), 4);
        QCOMPARE(int(reader.status()), status);
    }

    void requestsRoundTrip()
    {
        const Wire::Request r{Wire::ServerName,  Wire::DefaultServerGUID, u"dspClient3"_qs,
                              Wire::ModeExecute, u"exec p 'x'"_qs,        u"tok"_qs, {}};
        const QByteArray frame = Wire::encodeRequest(r);
        QCOMPARE(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
        const auto back = Wire::decodeRequest(QByteArrayView(frame).sliced(4));
        QVERIFY(back.has_value());
        QCOMPARE(back->provider, r.provider);
        QCOMPARE(back->mode, r.mode);
        QCOMPARE(back->command, r.command);
        QCOMPARE(back->session, r.session);
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("not a map") << QCborValue(QCborArray{1}).toCbor();
        QTest::newRow("a text") << QCborValue(u"exec p"_qs).toCbor();
        QCborMap m = request();
        m.remove(u"guid"_qs);
        QTest::newRow("missing GUID") << mapBytes(m);
        m = request();
        m[u"mode"_qs] = 1;
        QTest::newRow("mode not text") << mapBytes(m);
        m = request();
        m[u"zzz"_qs] = u"x"_qs;
        QTest::newRow("unknown key") << mapBytes(m);
        m = request();
        m[1] = u"x"_qs;
        QTest::newRow("integer key") << mapBytes(m);
        QTest::newRow("trailing byte") << mapBytes(request()) + QByteArray(1, '\0');
        QTest::newRow("cut short") << mapBytes(request()).chopped(3);
        // Same map written by hand with a duplicate key.
        QByteArray dup = mapBytes(request());
        dup[0] = char(0xa6); // map of 6 entries
        dup += QCborValue(u"mode"_qs).toCbor() + QCborValue(u"open"_qs).toCbor();
        QTest::newRow("duplicate key") << dup;
        // Indefinite-length map.
        QByteArray indefinite = mapBytes(request());
        indefinite[0] = char(0xbf);
        indefinite += char(0xff);
        QTest::newRow("indefinite map") << indefinite;
        QByteArray badText = mapBytes(request());
        const qsizetype at = badText.indexOf("exec");
        badText[at] = char(0xff);
        QTest::newRow("invalid UTF-8") << badText;
    }
    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, payload);
        QString why;
        QVERIFY(!Wire::decodeRequest(payload, &why).has_value());
        QVERIFY(!why.isEmpty());
    }

    // Every kind of cell, and lengths and numbers on each boundary of the encoding, come back
    // as they were sent; a general CBOR parser reads the same values.
    void repliesRoundTrip()
    {
        Wire::Reply r;
        r.ok = true;
        r.session = u"tok"_qs;
        r.learnerKey = QString(64, u'k');
        r.columns = {u"V"_qs};
        const QList<QVariant> cells{
            QVariant(),
            true,
            false,
            qint64(0),
            qint64(23),
            qint64(24),
            qint64(255),
            qint64(256),
            qint64(65535),
            qint64(65536),
            qint64(4294967295LL),
            qint64(4294967296LL),
            std::numeric_limits<qint64>::max(),
            qint64(-1),
            qint64(-24),
            qint64(-25),
            qint64(-257),
            std::numeric_limits<qint64>::min(),
            2.5,
            -0.1,
            u""_qs,
            u"科目一 95分以上3次"_qs,
            u"😀 e\u0301"_qs,
            QString(23, u'a'),
            QString(24, u'b'),
            QString(300, u'学'),
            QString(70000, u'c'),
            QByteArray("\0\xff", 2),
        };
        for (const QVariant &v : cells)
            r.rows.append({v});
        const QByteArray frame = Wire::encodeReply(r);
        QCOMPARE(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
        const QByteArray payload = frame.sliced(4);
        const auto back = Wire::decodeReply(payload);
        QVERIFY(back.has_value());
        QCOMPARE(back->session, r.session);
        QCOMPARE(back->learnerKey, r.learnerKey);
        QCOMPARE(back->rows.size(), cells.size());
        QCborParserError error;
        const QCborMap general = QCborValue::fromCbor(payload, &error).toMap();
        QCOMPARE(error.error, QCborError::NoError);
        const QCborArray rows = general.value(u"rows"_qs).toArray();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QVariant &sent = cells.at(i);
            const QVariant got = back->rows.at(i).at(0);
            const QVariant parsed = rows.at(i).toArray().at(0).toVariant();
            if (sent.typeId() == QMetaType::Bool) {
                QCOMPARE(got.toBool(), sent.toBool());
            } else if (sent.isNull()) {
                QVERIFY(got.isNull());
                QVERIFY(parsed.isNull());
                continue;
            } else {
                QCOMPARE(got, sent);
            }
            QCOMPARE(parsed.toString(), sent.toString());
        }
    }

    // Floats of each width CBOR has are read, whatever width the sender chose.
    void floatsOfEveryWidthAreRead()
    {
        QCborMap m;
        m[u"ok"_qs] = true;
        m[u"error"_qs] = u""_qs;
        m[u"columns"_qs] = QCborArray{u"F"_qs};
        m[u"rows"_qs] = QCborArray{QCborArray{1.5}, QCborArray{1e10}, QCborArray{-0.1}};
        const QByteArray bytes = m.toCborValue().toCbor(QCborValue::UseFloat16);
        for (const char head : {'\xF9', '\xFA', '\xFB'}) // half, single and double each appear
            QVERIFY(bytes.contains(head));
        const auto reply = Wire::decodeReply(bytes);
        QVERIFY(reply.has_value());
        QCOMPARE(reply->rows.size(), 3);
        QCOMPARE(reply->rows.at(0).at(0).toDouble(), 1.5);
        QCOMPARE(reply->rows.at(1).at(0).toDouble(), 1e10);
        QCOMPARE(reply->rows.at(2).at(0).toDouble(), -0.1);
    }

    void replyRowsMustMatchTheColumns()
    {
        QCborMap m;
        m[u"ok"_qs] = true;
        m[u"error"_qs] = u""_qs;
        m[u"columns"_qs] = QCborArray{u"A"_qs, u"B"_qs};
        m[u"rows"_qs] = QCborArray{QCborArray{1, 2}, QCborArray{1}};
        QVERIFY(!Wire::decodeReply(mapBytes(m)).has_value());
        m[u"rows"_qs] = QCborArray{QCborArray{1, QCborArray{}}};
        QVERIFY(!Wire::decodeReply(mapBytes(m)).has_value());
        m[u"rows"_qs] = QCborArray{QCborArray{1, 2}};
        QVERIFY(Wire::decodeReply(mapBytes(m)).has_value());
    }
};

QTEST_GUILESS_MAIN(TestWire)
#include "test_wire.moc"
