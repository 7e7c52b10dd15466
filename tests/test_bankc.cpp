#include "BankCompiler.h"
#include "common/FixtureBank.h"
#include "core/Codec.h"
#include "core/Database.h"
#include "core/Query.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using Change = std::function<void(FixtureBank::Files &)>;
Q_DECLARE_METATYPE(Change)

namespace {

// Replaces field `key` of question number `index` (0-based) of the fixture.
Change setQuestion(int index, const QString &key, const QJsonValue &value)
{
    return [=](FixtureBank::Files &f) {
        QJsonArray qs = f.questions[u"questions"_qs].toArray();
        QJsonObject q = qs[index].toObject();
        q[key] = value;
        qs[index] = q;
        f.questions[u"questions"_qs] = qs;
    };
}

Change setQuota(int index, const QString &key, int value)
{
    return [=](FixtureBank::Files &f) {
        QJsonArray rows = f.quotas[u"examInfo"_qs].toArray();
        QJsonObject r = rows[index].toObject();
        r[key] = value;
        rows[index] = r;
        f.quotas[u"examInfo"_qs] = rows;
    };
}

Change dropQuestion(int index)
{
    return [=](FixtureBank::Files &f) {
        QJsonArray qs = f.questions[u"questions"_qs].toArray();
        qs.removeAt(index);
        f.questions[u"questions"_qs] = qs;
    };
}

int count(Database &db, const QString &sql)
{
    Query q;
    return db.run(q, sql, {}, true) ? q.value(0).toInt() : -1;
}

} // namespace

class TestBankCompiler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixtureCompilesIntoTheWholeSchema()
    {
        QTemporaryDir dir;
        QString errors;
        QVERIFY2(FixtureBank::build(dir.path(), {}, &errors), qPrintable(errors));
        Database db;
        QVERIFY(db.open(dir.filePath(u"Wendrilbase.mdb"_qs)));
        for (const char *table : {"LastOrderSub", "FinishedSub", "EmpGrade", "SchoolInfo", "DriveTeach",
                                  "DriveTeachList"})
            QCOMPARE(count(db, u"SELECT count(*) FROM "_qs + QLatin1String(table)), 0);
        QCOMPARE(count(db, u"SELECT count(*) FROM Area"_qs), 32);
        QCOMPARE(count(db, u"SELECT max(SubFormatID) - min(SubFormatID) + 1 - count(*) FROM SubFormat"_qs), 0);
        QCOMPARE(count(db, u"SELECT min(SubTypeID) FROM SubType"_qs), 1);
        // Stock columns count the questions of each form; used counts start at 0.
        QCOMPARE(count(db, u"SELECT JudgeFactCount * 100 + OneFactCount * 10 + MoreFactCount FROM ExamInfo "
                           "WHERE ChapterID = 310 LIMIT 1"_qs),
                 222);
        QCOMPARE(count(db, u"SELECT sum(JudgeCurCount + OneCurCount + MoreCurCount) FROM ExamInfo"_qs), 0);
        QCOMPARE(count(db, u"SELECT count(*) FROM Chapter WHERE ChapterDesc LIKE '%地区法规专题%'"_qs), 1);
        // Texts are stored encoded and decode back; answers encode the same way as the program does.
        Query q;
        QVERIFY(db.run(q, u"SELECT SubContent, SubAnswer, AAnswer, WrongMark, IsSurplus FROM Sub "
                           "WHERE SubID = 3100006"_qs, {}, true));
        QCOMPARE(Codec::CodeToStr(q.asText(u"SubAnswer"_qs)), u"ABD"_qs);
        QCOMPARE(q.asText(u"SubAnswer"_qs), Codec::StrToCode(u"A"_qs) + Codec::StrToCode(u"B"_qs) +
                                                Codec::StrToCode(u"D"_qs));
        QVERIFY(Codec::CodeToStr(q.asText(u"SubContent"_qs)).startsWith(u"第310章试题3100006"_qs));
        QCOMPARE(Codec::CodeToStr(q.asText(u"AAnswer"_qs)), u"选项A-3100006"_qs);
        QVERIFY(!q.asBool(u"WrongMark"_qs) && !q.asBool(u"IsSurplus"_qs));
        QCOMPARE(count(db, u"SELECT count(*) FROM Sub WHERE SubAnswer = '"_qs + Codec::StrToCode(u"对"_qs) + u"'"_qs),
                 9);
    }

    void badSourcesAreRefused_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("message");
        // Question 0 is judgement 1010001; question 3 is single choice 1010004; 31 is multi 3090006.
        QTest::newRow("unknown chapter")
            << setQuestion(0, u"chapter"_qs, 555) << u"questions/fixture.json: question 1010001: unknown chapter 555"_qs;
        QTest::newRow("answer not an option")
            << setQuestion(3, u"answer"_qs, u"E"_qs) << u"question 1010004: answer \"E\" is not among the options"_qs;
        QTest::newRow("answer beyond a short option list")
            << Change([](FixtureBank::Files &f) {
                   setQuestion(3, u"options"_qs, QJsonArray{u"甲"_qs, u"乙"_qs})(f);
                   setQuestion(3, u"answer"_qs, u"C"_qs)(f);
               })
            << u"question 1010004: answer \"C\" is not among the options"_qs;
        QTest::newRow("judgement answer") << setQuestion(0, u"answer"_qs, u"A"_qs)
                                          << u"question 1010001: judgement answer must be 对 or 错"_qs;
        QTest::newRow("multi letters out of order")
            << setQuestion(31, u"answer"_qs, u"BA"_qs) << u"question 3090006: answer letters \"BA\" must be in A-D order"_qs;
        QTest::newRow("multi letter twice")
            << setQuestion(31, u"answer"_qs, u"AAB"_qs) << u"must be in A-D order"_qs;
        QTest::newRow("duplicate SubID") << setQuestion(1, u"id"_qs, 1010001)
                                         << u"question 1010001: duplicate SubID"_qs;
        QTest::newRow("duplicate stem")
            << setQuestion(1, u"stem"_qs, u"第101章试题1010001：驾驶机动车“安全”第一吗？"_qs)
            << u"question 1010002: same stem as question 1010001"_qs;
        QTest::newRow("quota total") << setQuota(0, u"judge"_qs, 2)
                                     << u"quotas.json: vehicle class 1, subject 1, region 1: a paper holds 13 questions, not 12"_qs;
        QTest::newRow("surplus questions are no stock")
            << Change([](FixtureBank::Files &f) {
                   for (int i = 0; i < 3; ++i)
                       setQuestion(i, u"surplus"_qs, true)(f);
               })
            << u"quotas.json: chapter 101 judge: stock 0 is below the 1"_qs;
        QTest::newRow("stock below extras")
            << dropQuestion(6) << u"quotas.json: chapter 103 judge: stock 4 is below the 5"_qs;
        QTest::newRow("quota on an unknown chapter")
            << setQuota(0, u"chapter"_qs, 777) << u"quotas.json: examInfo row 1 (chapter 777): unknown chapter"_qs;
    }
    void badSourcesAreRefused()
    {
        QFETCH(Change, change);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString errors;
        QVERIFY(!FixtureBank::build(dir.path(), change, &errors));
        QVERIFY2(errors.contains(message), qPrintable(errors));
        QVERIFY(!QFile::exists(dir.filePath(u"Wendrilbase.mdb"_qs)));
        QVERIFY(!QFile::exists(dir.filePath(u"Wendrilbase.mdb.part"_qs)));
    }

    void everyPictureNeedsItsDrawing()
    {
        QTemporaryDir source, out;
        FixtureBank::Files files = FixtureBank::make();
        setQuestion(0, u"pic"_qs, u"q101_drawn"_qs)(files);
        setQuestion(0, u"picType"_qs, u"jpg"_qs)(files);
        setQuestion(1, u"pic"_qs, u"q101_missing"_qs)(files);
        setQuestion(1, u"picType"_qs, u"jpg"_qs)(files);
        FixtureBank::write(files, source.path());
        QFile drawn(source.filePath(u"q101_drawn.svg"_qs));
        QVERIFY(drawn.open(QIODevice::WriteOnly));
        drawn.write("<svg xmlns='http://www.w3.org/2000/svg'/>");
        drawn.close();
        BankCompileOptions options;
        options.sourceDir = source.path();
        options.outFile = out.filePath(u"Wendrilbase.mdb"_qs);
        options.artDirs = {source.path()};
        const BankCompileResult result = compileBank(options);
        QVERIFY(!result.ok);
        QCOMPARE(result.errors,
                 QStringList{u"questions/fixture.json: question 1010002: picture \"q101_missing\" has no drawing q101_missing.svg"_qs});
    }

    void aBadRebuildKeepsTheOldDatabase()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureBank::build(dir.path()));
        const QString path = dir.filePath(u"Wendrilbase.mdb"_qs);
        const auto before = QFileInfo(path).size();
        QVERIFY(!FixtureBank::build(dir.path(), setQuestion(0, u"chapter"_qs, 555)));
        QCOMPARE(QFileInfo(path).size(), before);
        Database db;
        QVERIFY(db.open(path));
    }

    void regionalExtras_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("judge");
        QTest::addColumn<int>("single");
        QTest::newRow("national one") << 1 << 1 << 103 << 5 << 5;
        QTest::newRow("national four") << 1 << 3 << 309 << 2 << 3;
        QTest::newRow("chongqing one") << 5 << 1 << 103 << 0 << 5;
        QTest::newRow("chongqing four") << 5 << 3 << 309 << 0 << 3;
        QTest::newRow("jiangxi four") << 20 << 3 << 309 << 2 << 3;
        QTest::newRow("tibet one") << 32 << 1 << 103 << 5 << 5;
        QTest::newRow("guangdong") << 2 << 1 << 0 << 0 << 0;
        QTest::newRow("heilongjiang") << 15 << 3 << 0 << 0 << 0;
    }
    void regionalExtras()
    {
        QFETCH(int, area);
        QFETCH(int, subject);
        const RegionalExtra x = regionalExtra(area, subject);
        QTEST(x.chapter, "chapter");
        QTEST(x.judge, "judge");
        QTEST(x.single, "single");
    }
};

QTEST_GUILESS_MAIN(TestBankCompiler)
#include "test_bankc.moc"
