#include "core/Codec.h"

#include <QTest>

#include <kessarn.h>

class TestCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("sentence")
            << u"驾驶机动车在高速公路上行驶，最高车速不得超过每小时120公里。"_qs;
        QTest::newRow("mixed") << u"C1/C2 准驾车型；机动车驾驶证有效期为6年、10年和长期。"_qs;
        QTest::newRow("punctuation") << u"“让”字标志：减速让行！（A）【B】"_qs;
        QTest::newRow("quotes and newline") << u"它's \"quoted\"\n第二行\t制表"_qs;
        QTest::newRow("judgement") << u"对"_qs;
        QTest::newRow("letters") << u"ABD"_qs;
        QTest::newRow("euro sign") << u"罚款€200"_qs;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const QString code = Codec::StrToCode(text);
        QVERIFY(code != text);
        QCOMPARE(Codec::CodeToStr(code), text);
        // Deterministic: the same text always gives the same code.
        QCOMPARE(Codec::StrToCode(text), code);
        // Codes are plain ASCII, so they survive any text column unchanged.
        for (QChar c : code)
            QVERIFY(c.unicode() > 32 && c.unicode() < 127 && c != u'\'' && c != u'"');
    }

    void judgementCodesDiffer()
    {
        QVERIFY(Codec::StrToCode(u"对"_qs) != Codec::StrToCode(u"错"_qs));
    }

    void concatenatedLetterCodesDecodeToLetters()
    {
        // Every subset of A-D in order: the codes joined decode to the letters joined.
        for (int mask = 1; mask < 16; ++mask) {
            QString letters, joined;
            for (int i = 0; i < 4; ++i)
                if (mask & (1 << i)) {
                    const QString l(QChar(u'A' + i));
                    letters += l;
                    joined += Codec::StrToCode(l);
                }
            QCOMPARE(Codec::CodeToStr(joined), letters);
            QCOMPARE(Codec::StrToCode(letters), joined);
        }
    }

    void emptyAndNull()
    {
        QCOMPARE(Codec::CodeToStr(QString()), QString());
        QCOMPARE(Codec::StrToCode(QString()), QString());
        char *a = CodeToStr(nullptr);
        char *b = StrToCode(nullptr);
        QCOMPARE(QByteArray(a), QByteArray());
        QCOMPARE(QByteArray(b), QByteArray());
        KessarnFree(a);
        KessarnFree(b);
    }

    void undecodableTextComesBackAsIs()
    {
        // Text that was never encoded is not lost: its symbols are passed through.
        QCOMPARE(Codec::CodeToStr(u"xyz 科目"_qs), u"xyz 科目"_qs);
    }

    void everySingleByteRoundTrips()
    {
        // ASCII, GBK's one-byte euro sign 0x80, and a high byte that no second byte follows.
        const QByteArray car("\xb3\xb5"); // 车
        for (int b = 0x01; b <= 0xff; ++b) {
            const QByteArray byte(1, char(b));
            QList<QByteArray> texts = {byte, car + byte};
            if (b < 0x81 || b == 0xff) // not a lead byte: may stand anywhere
                texts << byte + car;
            for (const QByteArray &in : texts) {
                char *code = StrToCode(in.constData());
                char *back = CodeToStr(code);
                QVERIFY2(in == QByteArray(back), in.toHex().constData());
                KessarnFree(code);
                KessarnFree(back);
            }
        }
    }

    void everyGbkCharacterRoundTrips()
    {
        int bad = 0;
        for (int hi = 0x81; hi <= 0xfe; ++hi)
            for (int lo = 0x40; lo <= 0xfe; ++lo) {
                if (lo == 0x7f) continue;
                const char in[3] = {char(hi), char(lo), 0};
                char *code = StrToCode(in);
                char *back = CodeToStr(code);
                bad += qstrcmp(in, back) != 0;
                KessarnFree(code);
                KessarnFree(back);
            }
        QCOMPARE(bad, 0);
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
