#include "BankCompiler.h"
#include "common/FixtureBank.h"
#include "core/Codec.h"
#include "store/Database.h"
#include "store/Query.h"
#include "core/TdmMain.h"
#include "media/Packs.h"
#include "core/StudyTables.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <QTest>
#include <tuple>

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

// Every question of the fixture, changed by f(question, index).
Change eachQuestion(const std::function<void(QJsonObject &, int)> &f)
{
    return [=](FixtureBank::Files &files) {
        QJsonArray qs = files.questions[u"questions"_qs].toArray();
        for (int i = 0; i < qs.size(); ++i) {
            QJsonObject q = qs[i].toObject();
            f(q, i);
            qs[i] = q;
        }
        files.questions[u"questions"_qs] = qs;
    };
}

// Text of n characters that no other seed shares much of.
QString words(int seed, int n)
{
    static const QString pool =
        u"车路行驶停让超速灯线道口桥坡弯雨雾雪夜驾乘客货载安全礼慢急转掉头倒"
        u"鸣笛检验证照保险事故救援伤员报警标志牌信号手势交警学校儿童老人"_qs;
    QString text;
    quint32 x = quint32(seed) * 2654435761u + 12345u;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        text += pool.at((x >> 16) % pool.size());
    }
    return text;
}

// The fixture made fair: distinct texts, multiple-choice keys of 2, 3 and 4 letters, a point
// for every question and a points.json; it meets every check of --strict.
void fair(FixtureBank::Files &f)
{
    eachQuestion([](QJsonObject &q, int i) {
        const int id = q[u"id"_qs].toInt();
        q[u"stem"_qs] = QString(words(id, 14) + u"？"_qs);
        q[u"point"_qs] = i % 2 ? u"signs"_qs : u"rules"_qs;
        if (q.contains(u"options"_qs)) {
            QJsonArray options;
            for (int k = 0; k < q[u"options"_qs].toArray().size(); ++k)
                options.append(words(id * 7 + k, 6));
            q[u"options"_qs] = options;
        }
        if (id == 3090006) q[u"answer"_qs] = u"AB"_qs;
        if (id == 3100005) q[u"answer"_qs] = u"ABCD"_qs;
    })(f);
    f.points = QJsonObject{
        {u"points"_qs,
         QJsonArray{
             QJsonObject{{u"key"_qs, u"rules"_qs}, {u"name"_qs, u"法规"_qs}},
             QJsonObject{{u"key"_qs, u"signs"_qs}, {u"name"_qs, u"标志"_qs}, {u"min"_qs, 10}}}},
        {u"totals"_qs,
         QJsonArray{QJsonObject{{u"chapters"_qs, QJsonArray{101, 103}}, {u"min"_qs, 16}}}}};
}

Change fairThen(const Change &change)
{
    return [=](FixtureBank::Files &f) {
        fair(f);
        if (change) change(f);
    };
}

BankCompileResult compile(const QString &source, const QString &out, bool strict,
                          const QStringList &add = {})
{
    BankCompileOptions options;
    options.sourceDir = source;
    options.outFile = out;
    options.strict = strict;
    options.addDirs = add;
    return compileBank(options);
}

QByteArray image(const char *format, QColor colour, QSize size = {48, 32})
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int count(Database &db, const QString &sql)
{
    Query q;
    return db.run(q, sql, {}, true) ? q.value(0).toInt() : -1;
}

// A catalogue of lists {id, section, [name:type...]}, written as JSON.
QByteArray catalogue(const QList<std::tuple<int, QString, QStringList>> &lists)
{
    QJsonArray out;
    for (const auto &[id, section, items] : lists) {
        QJsonArray is;
        for (const QString &item : items) {
            const QStringList parts = item.split(u':');
            is.append(QJsonObject{{u"name"_qs, parts.at(0)},
                                  {u"type"_qs, parts.value(1)},
                                  {u"caption"_qs, parts.at(0)},
                                  {u"desc"_qs, parts.at(0)}});
        }
        out.append(QJsonObject{{u"id"_qs, id},
                               {u"section"_qs, section},
                               {u"caption"_qs, QString(u"列表"_qs + QString::number(id))},
                               {u"items"_qs, is}});
    }
    return QJsonDocument(QJsonObject{{u"lists"_qs, out}}).toJson();
}

BankCompileResult compileWithCatalogue(const QString &folder, const QByteArray &json,
                                       const QString &packDir = QStringLiteral(WENDRIL_BIN_DIR))
{
    QTemporaryDir source;
    FixtureBank::write(FixtureBank::make(), source.path());
    const QString file = source.filePath(u"catalogue.json"_qs);
    writeFile(file, json);
    BankCompileOptions options;
    options.sourceDir = source.path();
    options.outFile = QDir(folder).filePath(u"Wendrilbase.mdb"_qs);
    options.catalogueFile = file;
    options.packDir = packDir;
    return compileBank(options);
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
        for (const char *table : {"LastOrderSub", "FinishedSub", "EmpGrade", "SchoolInfo",
                                  "DriveTeach", "DriveTeachList"})
            QCOMPARE(count(db, u"SELECT count(*) FROM "_qs + QLatin1String(table)), 0);
        QCOMPARE(count(db, u"SELECT count(*) FROM Area"_qs), 32);
        QCOMPARE(
            count(db,
                  u"SELECT max(SubFormatID) - min(SubFormatID) + 1 - count(*) FROM SubFormat"_qs),
            0);
        QCOMPARE(count(db, u"SELECT min(SubTypeID) FROM SubType"_qs), 1);
        // Stock columns count the questions of each form; used counts start at 0.
        QCOMPARE(
            count(db,
                  u"SELECT JudgeFactCount * 100 + OneFactCount * 10 + MoreFactCount FROM ExamInfo "
                  "WHERE ChapterID = 310 LIMIT 1"_qs),
            222);
        QCOMPARE(
            count(db, u"SELECT sum(JudgeCurCount + OneCurCount + MoreCurCount) FROM ExamInfo"_qs),
            0);
        QCOMPARE(
            count(db, u"SELECT count(*) FROM Chapter WHERE ChapterDesc LIKE '%地区法规专题%'"_qs),
            1);
        // Texts are stored encoded and decode back; answers encode the same way as the program
        // does.
        Query q;
        QVERIFY(db.run(q,
                       u"SELECT SubContent, SubAnswer, AAnswer, WrongMark, IsSurplus FROM Sub "
                       "WHERE SubID = 3100006"_qs,
                       {}, true));
        QCOMPARE(Codec::CodeToStr(q.asText(u"SubAnswer"_qs)), u"ABD"_qs);
        QCOMPARE(q.asText(u"SubAnswer"_qs),
                 Codec::StrToCode(u"A"_qs) + Codec::StrToCode(u"B"_qs) + Codec::StrToCode(u"D"_qs));
        QVERIFY(Codec::CodeToStr(q.asText(u"SubContent"_qs)).startsWith(u"第310章试题3100006"_qs));
        QCOMPARE(Codec::CodeToStr(q.asText(u"AAnswer"_qs)), u"选项A-3100006"_qs);
        QVERIFY(!q.asBool(u"WrongMark"_qs) && !q.asBool(u"IsSurplus"_qs));
        QCOMPARE(count(db, u"SELECT count(*) FROM Sub WHERE SubAnswer = '"_qs +
                               Codec::StrToCode(u"对"_qs) + u"'"_qs),
                 9);
    }

    void badSourcesAreRefused_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("message");
        // Question 0 is judgement 1010001; question 3 is single choice 1010004; 31 is multi
        // 3090006.
        QTest::newRow("unknown chapter")
            << setQuestion(0, u"chapter"_qs, 555)
            << u"questions/fixture.json: question 1010001: unknown chapter 555"_qs;
        QTest::newRow("answer not an option")
            << setQuestion(3, u"answer"_qs, u"E"_qs)
            << u"question 1010004: answer \"E\" is not among the options"_qs;
        QTest::newRow("answer beyond a short option list") << Change([](FixtureBank::Files &f) {
            setQuestion(3, u"options"_qs, QJsonArray{u"甲"_qs, u"乙"_qs})(f);
            setQuestion(3, u"answer"_qs, u"C"_qs)(f);
        }) << u"question 1010004: answer \"C\" is not among the options"_qs;
        QTest::newRow("judgement answer")
            << setQuestion(0, u"answer"_qs, u"A"_qs)
            << u"question 1010001: judgement answer must be 对 or 错"_qs;
        QTest::newRow("judgement with options of a choice question")
            << setQuestion(0, u"options"_qs, QJsonArray{u"甲"_qs, u"乙"_qs})
            << u"question 1010001: a judgement question carries the options \"甲\", \"乙\"; a "
               "judgement question's only options may be 正确/错误"_qs;
        QTest::newRow("empty option")
            << setQuestion(3, u"options"_qs, QJsonArray{u"甲"_qs, u""_qs, u"丙"_qs})
            << u"question 1010004: empty option B; write its text, or remove it"_qs;
        QTest::newRow("multi letters out of order")
            << setQuestion(31, u"answer"_qs, u"BA"_qs)
            << u"question 3090006: answer letters \"BA\" must be in A-D order"_qs;
        QTest::newRow("multi letter twice")
            << setQuestion(31, u"answer"_qs, u"AAB"_qs) << u"must be in A-D order"_qs;
        QTest::newRow("duplicate SubID")
            << setQuestion(1, u"id"_qs, 1010001) << u"question 1010001: duplicate SubID"_qs;
        QTest::newRow("duplicate stem")
            << setQuestion(1, u"stem"_qs, u"第101章试题1010001：驾驶机动车“安全”第一吗？"_qs)
            << u"question 1010002: same stem, options and picture as question 1010001"_qs;
        QTest::newRow("question and stock errors in one run")
            << setQuestion(6, u"chapter"_qs, 555)
            << u"question 1030001: unknown chapter 555; use one of chapters.json (101, 103, 203, "
               u"309, "
               "310)\nquotas.json: chapter 103 judge: stock 4 is below the 5"_qs;
        QTest::newRow("point not in points.json")
            << fairThen(setQuestion(0, u"point"_qs, u"nosuch"_qs))
            << u"question 1010001: point \"nosuch\" is not in points.json"_qs;
        QTest::newRow("quota total")
            << setQuota(0, u"judge"_qs, 2)
            << u"quotas.json: vehicle class 1, subject 1, region 1: a paper holds 13 questions, not 12"_qs;
        QTest::newRow("surplus questions are no stock") << Change([](FixtureBank::Files &f) {
            for (int i = 0; i < 3; ++i)
                setQuestion(i, u"surplus"_qs, true)(f);
        }) << u"quotas.json: chapter 101 judge: stock 0 is below the 1"_qs;
        QTest::newRow("stock below extras")
            << dropQuestion(6) << u"quotas.json: chapter 103 judge: stock 4 is below the 5"_qs;
        QTest::newRow("quota on an unknown chapter")
            << setQuota(0, u"chapter"_qs, 777)
            << u"quotas.json: examInfo row 1 (chapter 777): unknown chapter"_qs;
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
        options.artDirs = {out.path(), source.path()}; // found in the second folder
        const BankCompileResult result = compileBank(options);
        QVERIFY(!result.ok);
        QCOMPARE(
            result.errors,
            QStringList{u"questions/fixture.json: question 1010002: picture \"q101_missing\" has "
                        u"no drawing "
                        "q101_missing.svg; draw it in an --art folder or correct the name"_qs});
    }

    // The checks that hold the shipped bank to its standard: errors with --strict, warnings
    // (and a database all the same) without it.
    void fairnessAndCoverage_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("finding"); // empty: none
        QTest::newRow("fair bank") << Change() << QString();
        QTest::newRow("key uniquely longest") << eachQuestion([](QJsonObject &q, int) {
            if (q[u"form"_qs] != u"single"_qs || q[u"chapter"_qs].toInt() < 300) return;
            QJsonArray options = q[u"options"_qs].toArray();
            const int key = q[u"answer"_qs].toString().at(0).unicode() - 'A';
            options[key] = QString(options[key].toString() + u"并注意观察"_qs);
            q[u"options"_qs] = options;
        }) << u"questions: 科目四: the key is the uniquely longest option in 100.0% of single-choice questions"_qs;
        QTest::newRow("a chapter's longest keys in a fair subject")
            << eachQuestion([](QJsonObject &q, int) {
                   // 310 holds 2 of the 5 single-choice questions of 科目四.
                   if (q[u"id"_qs].toInt() != 3100003) return;
                   QJsonArray options = q[u"options"_qs].toArray();
                   const int key = q[u"answer"_qs].toString().at(0).unicode() - 'A';
                   options[key] = QString(options[key].toString() + u"并注意观察"_qs);
                   q[u"options"_qs] = options;
               })
            << u"questions: chapter 310: the key is the uniquely longest option in 50.0% of "
               "single-choice questions (at most 30.0%)"_qs;
        QTest::newRow("judgement keys 75% true") << Change([](FixtureBank::Files &f) {
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            for (int n = 0; n < 10; ++n) {
                QJsonObject q = FixtureBank::question(3100100 + n, 310, u"judge"_qs,
                                                      n < 8 ? u"对"_qs : u"错"_qs);
                q[u"stem"_qs] = QString(words(3100100 + n, 14) + u"。"_qs);
                q[u"point"_qs] = u"rules"_qs;
                qs.append(q);
            }
            f.questions[u"questions"_qs] = qs;
        }) << u"questions: 科目四: 9 of 12 judgement keys are 对 (75.0%; between 40.0% and 60.0%)"_qs;
        QTest::newRow("absolute words only in wrong options")
            << eachQuestion([](QJsonObject &q, int) {
                   if (q[u"form"_qs] == u"judge"_qs || q[u"chapter"_qs].toInt() < 300) return;
                   QJsonArray options = q[u"options"_qs].toArray();
                   for (int k = 0; k < options.size(); ++k)
                       if (!q[u"answer"_qs].toString().contains(QChar(char16_t(u'A' + k))))
                           options[k] = QString(u"一定"_qs + options[k].toString());
                   q[u"options"_qs] = options;
               })
            << u"questions: 科目四: absolute words (一定, 必须, 只要, 完全…) stand in 100.0% of "
               "wrong options and 0.0% of keyed ones"_qs;
        QTest::newRow("absolute words only in false statements")
            << eachQuestion([](QJsonObject &q, int) {
                   if (q[u"answer"_qs] == u"错"_qs)
                       q[u"stem"_qs] = QString(u"必须"_qs + q[u"stem"_qs].toString());
               })
            << u"questions: 科目一: absolute words stand in 100.0% of the false judgement "
               "statements and 0.0% of the true ones"_qs;
        QTest::newRow("keys all on A")
            << eachQuestion([](QJsonObject &q, int) {
                   if (q[u"form"_qs] == u"single"_qs) q[u"answer"_qs] = u"A"_qs;
               })
            << u"questions: 地区: single-choice keys fall on A/B/C/D 6/0/0/0 times (chi-square "
               "18.00, p 0.000 < 0.05)"_qs;
        QTest::newRow("multi keys all of three letters") << eachQuestion([](QJsonObject &q, int) {
            if (q[u"form"_qs] == u"multi"_qs) q[u"answer"_qs] = u"ABD"_qs;
        }) << u"questions: multiple choice: 3 of 3 keys have 3 letters (at most half)"_qs;
        QTest::newRow("near-duplicate") << Change([](FixtureBank::Files &f) {
            const QJsonArray qs = f.questions[u"questions"_qs].toArray();
            setQuestion(4, u"stem"_qs, QString(qs[3][u"stem"_qs].toString() + u"吗"_qs))(f);
            setQuestion(4, u"options"_qs, qs[3][u"options"_qs])(f);
        }) << u"question 1010005: near-duplicate of question 1010004"_qs;
        QTest::newRow("no explanation")
            << setQuestion(2, u"explain"_qs, u""_qs) << u"question 1010003: no explanation"_qs;
        QTest::newRow("no difficulty") << Change([](FixtureBank::Files &f) {
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            QJsonObject q = qs[2].toObject();
            q.remove(u"difficulty"_qs);
            qs[2] = q;
            f.questions[u"questions"_qs] = qs;
        }) << u"question 1010003: no difficulty; 2 is used"_qs;
        QTest::newRow("no point") << setQuestion(2, u"point"_qs, u""_qs)
                                  << u"question 1010003: no point"_qs;
        QTest::newRow("option letter in the explanation")
            << setQuestion(3, u"explain"_qs, u"车速过快，故选A。"_qs)
            << u"question 1010004: the explanation names an option by its letter (\"选A\")"_qs;
        QTest::newRow("point below its minimum") << eachQuestion([](QJsonObject &q, int i) {
            if (i % 2) q[u"point"_qs] = i < 18 ? u"signs"_qs : u"rules"_qs;
        }) << u"points.json: point \"signs\": 9 questions, below the minimum 10"_qs;
        QTest::newRow("chapters below their total")
            << dropQuestion(0)
            << u"points.json: chapters 101, 103: 15 questions, below the minimum 16"_qs;
    }
    void fairnessAndCoverage()
    {
        QFETCH(Change, change);
        QFETCH(QString, finding);
        for (const bool strict : {true, false}) {
            QTemporaryDir source, out;
            FixtureBank::Files files = FixtureBank::make();
            fairThen(change)(files);
            FixtureBank::write(files, source.path());
            const BankCompileResult result =
                compile(source.path(), out.filePath(u"Wendrilbase.mdb"_qs), strict);
            const QString errors = result.errors.join(u'\n'),
                          warnings = result.warnings.join(u'\n');
            QVERIFY2(!finding.isEmpty() || (result.ok && result.warnings.isEmpty()),
                     qPrintable(errors + warnings));
            if (finding.isEmpty()) continue;
            QCOMPARE(result.ok, !strict);
            QVERIFY2((strict ? errors : warnings).contains(finding),
                     qPrintable(errors + u'\n' + warnings));
            QCOMPARE(QFile::exists(out.filePath(u"Wendrilbase.mdb"_qs)), !strict);
        }
    }

    // A fairness finding the shipped bank lists as pending its rewrite is a warning; a listed
    // one that passes is a finding, so the list only shrinks.
    void pendingFairnessFindingsAreWarnings()
    {
        QTemporaryDir source, out;
        FixtureBank::Files files = FixtureBank::make();
        fairThen(eachQuestion([](QJsonObject &q, int) {
            if (q[u"form"_qs] == u"single"_qs && q[u"chapter"_qs].toInt() == 203)
                q[u"answer"_qs] = u"A"_qs;
        }))(files);
        FixtureBank::write(files, source.path());
        writeFile(source.filePath(u"fairness.json"_qs),
                  R"({"pending": [{"scope": "地区", "rule": "key positions"},
                                  {"scope": "科目四", "rule": "judgement balance"}]})");
        const BankCompileResult result =
            compile(source.path(), out.filePath(u"Wendrilbase.mdb"_qs), true);
        QCOMPARE(result.errors,
                 QStringList{u"fairness.json: 科目四: \"judgement balance\" is listed as pending "
                             "but passes: remove it from the list"_qs});
        QVERIFY2(result.warnings.join(u'\n').contains(
                     u"questions: 地区: single-choice keys fall on A/B/C/D 6/0/0/0 times "
                     "(chi-square 18.00, p 0.000 < 0.05); move keys to the letters they fall on "
                     "least (pending a rewrite: fairness.json)"_qs),
                 qPrintable(result.warnings.join(u'\n')));
    }

    // The figures every build prints: per chapter and form, per point, the fairness shares.
    void summaryCountsPointsAndFairness()
    {
        QTemporaryDir source, out;
        FixtureBank::Files files = FixtureBank::make();
        fair(files);
        FixtureBank::write(files, source.path());
        const BankCompileResult result =
            compile(source.path(), out.filePath(u"Wendrilbase.mdb"_qs), true);
        QVERIFY2(result.ok, qPrintable(result.errors.join(u'\n')));
        for (const QString &line :
             {u"chapter 310: 2 judge, 2 single, 2 multi"_qs, u"point rules (法规): 19"_qs,
              u"point signs (标志): 19, minimum 10"_qs,
              u"chapters 101, 103: 16 questions (minimum 16)"_qs,
              u"multiple-choice keys of 2, 3, 4 letters: 1, 1, 1 of 3"_qs,
              u"chapter 203: longest key 0 of 6 single (0.0%), longest-option strategy 25.0%; "
              "absolute words in 0.0% of wrong and 0.0% of keyed options, in 0.0% of false and "
              "0.0% of true statements; judgement 2 of 4 对 (50.0%); keys A/B/C/D 2/2/1/1 "
              "(chi-square 0.67, p 0.881)"_qs,
              u"near-duplicate pairs: 0"_qs})
            QVERIFY2(result.summary.contains(line), qPrintable(result.summary.join(u'\n')));
    }

    // Forms other banks write, and the defaults of a question that leaves fields out.
    void importedFormsAndDefaults()
    {
        QTemporaryDir dir;
        QString errors;
        QVERIFY2(
            FixtureBank::build(
                dir.path(),
                [](FixtureBank::Files &f) {
                    setQuestion(31, u"answer"_qs, u"a, b、D"_qs)(f);                      // 3090006
                    setQuestion(3, u"options"_qs, QJsonArray{u"正确"_qs, u"错误"_qs})(f); // 1010004
                    setQuestion(3, u"answer"_qs, u"B"_qs)(f);
                    setQuestion(0, u"answer"_qs, u"正确"_qs)(f); // 1010001
                    QJsonArray qs = f.questions[u"questions"_qs].toArray();
                    QJsonObject q = qs[1].toObject(); // 1010002
                    for (const char *key : {"explain", "difficulty", "topic"})
                        q.remove(QLatin1String(key));
                    qs[1] = q;
                    f.questions[u"questions"_qs] = qs;
                },
                &errors),
            qPrintable(errors));
        Database db;
        QVERIFY(db.open(dir.filePath(u"Wendrilbase.mdb"_qs)));
        Query q;
        QVERIFY(db.run(
            q,
            u"SELECT SubID, SubFormatID, SubAnswer, AAnswer, SubAnalyse, SubHardEasyID, SubTypeID "
            "FROM Sub WHERE SubID IN (1010001, 1010002, 1010004, 3090006) ORDER BY SubID"_qs,
            {}, true));
        QCOMPARE(Codec::CodeToStr(q.asText(u"SubAnswer"_qs)), u"对"_qs);
        q.next();
        QCOMPARE(Codec::CodeToStr(q.asText(u"SubAnalyse"_qs)), u"本题暂无解析。"_qs);
        QCOMPARE(q.asInt(u"SubHardEasyID"_qs) * 10 + q.asInt(u"SubTypeID"_qs), 21);
        q.next();
        QCOMPARE(q.asInt(u"SubFormatID"_qs), 1);
        QCOMPARE(Codec::CodeToStr(q.asText(u"SubAnswer"_qs)), u"错"_qs);
        QCOMPARE(q.asText(u"AAnswer"_qs), QString());
        q.next();
        QCOMPARE(Codec::CodeToStr(q.asText(u"SubAnswer"_qs)), u"ABD"_qs);
    }

    // Duplicates are the same stem, options and picture: a shared stem alone is not one.
    void sharedStemsWithOtherOptionsOrPictures()
    {
        QTemporaryDir dir;
        QString errors;
        QVERIFY2(FixtureBank::build(
                     dir.path(),
                     [](FixtureBank::Files &f) {
                         for (int i : {3, 4, 5}) // single choice 1010004-6
                             setQuestion(i, u"stem"_qs, u"这个标志是何含义？"_qs)(f);
                         setQuestion(4, u"options"_qs,
                                     QJsonArray{u"选项A-1010004"_qs, u"选项B-1010004"_qs,
                                                u"选项C-1010004"_qs, u"选项D-1010004"_qs})(f);
                         setQuestion(4, u"pic"_qs, u"P01"_qs)(f);
                         setQuestion(4, u"picType"_qs, u"jpg"_qs)(f);
                     },
                     &errors),
                 qPrintable(errors));
    }

    // A folder of questions and pictures merged over a base bank: its chapters replace the
    // base's, its pictures are stored and handed out as the trainer asks for them.
    void importWithPicturesAndAdd()
    {
        QTemporaryDir base, add, out;
        FixtureBank::write(FixtureBank::make(), base.path());
        writeFile(base.filePath(u"pictures/base.png"_qs), image("PNG", Qt::red));
        const QString added = add.filePath(u"bank"_qs);
        writeFile(added + u"/pictures/q1.jpg"_qs, image("JPEG", Qt::blue));
        writeFile(added + u"/pictures/q2.png"_qs, image("PNG", Qt::green));
        writeFile(added + u"/pictures/q3.webp"_qs, image("WEBP", Qt::yellow, {40, 30}));
        QJsonArray qs;
        for (int n = 1; n <= 6; ++n) {
            QJsonObject q = FixtureBank::question(
                1010100 + n, 101, n <= 3 ? u"judge"_qs : u"single"_qs, n <= 3 ? u"对"_qs : u"A"_qs);
            if (n <= 3)
                q[u"pic"_qs] = QStringList{u"q1.jpg"_qs, u"q2.png"_qs, u"q3.webp"_qs}.at(n - 1);
            if (n == 4) {
                q[u"pic"_qs] = u"base.png"_qs; // from the base folder's pictures
                q[u"explainPic"_qs] = u"q3.webp"_qs;
            }
            qs.append(q);
        }
        writeFile(added + u"/questions/101.json"_qs,
                  QJsonDocument(QJsonObject{{u"questions"_qs, qs}}).toJson());
        const QString db = out.filePath(u"Wendrilbase.mdb"_qs);
        const BankCompileResult result = compile(base.path(), db, false, {added});
        QVERIFY2(result.ok, qPrintable(result.errors.join(u'\n')));

        {
            Database check;
            QVERIFY(check.open(db));
            // Chapter 101 is the added one; the others are the base's.
            QCOMPARE(count(check, u"SELECT count(*) FROM Sub WHERE ChapterID = 101"_qs), 6);
            QCOMPARE(count(check, u"SELECT min(SubID) FROM Sub WHERE ChapterID = 101"_qs), 1010101);
            QCOMPARE(count(check, u"SELECT count(*) FROM Sub WHERE ChapterID = 310"_qs), 6);
            QCOMPARE(count(check, u"SELECT JudgeFactCount * 10 + OneFactCount FROM ExamInfo WHERE "
                                  u"ChapterID = 101 "
                                  "LIMIT 1"_qs),
                     33);
            QCOMPARE(count(check, u"SELECT count(*) FROM SubPicture"_qs), 5);
            // The explanation's WebP became PNG; the question's stays WebP.
            QCOMPARE(
                count(
                    check,
                    u"SELECT count(*) FROM Sub WHERE SubID = 1010104 AND SubAnalysePic = 'q3' AND "
                    "SubAnalysePicType = 'png'"_qs),
                1);
            QCOMPARE(
                count(
                    check,
                    u"SELECT count(*) FROM Sub WHERE SubID = 1010103 AND SubContentPic = 'q3' AND "
                    "SubContentPicType = 'webp'"_qs),
                1);
        }

        // The trainer's picture accessor finds them in the open database, in each format.
        QFile::copy(db, base.filePath(TdmMain::DatabaseFileName));
        TdmMain data(base.path());
        QVERIFY(data.DataModuleCreate());
        const struct
        {
            const char *name, *type;
            QColor colour;
        } shown[] = {{"q1", "jpg", Qt::blue},
                     {"q2", "png", Qt::green},
                     {"q3", "webp", Qt::yellow},
                     {"q3", "png", Qt::yellow},
                     {"base", "png", Qt::red}};
        for (const auto &s : shown) {
            const QString path =
                Packs::questionPicture(1, QLatin1String(s.name), QLatin1String(s.type));
            QVERIFY2(!path.isEmpty(), s.name);
            const QImage picture(path);
            QVERIFY2(!picture.isNull(), s.name);
            QVERIFY2(std::abs(QColor(picture.pixel(5, 5)).toHsv().hue() - s.colour.toHsv().hue()) <
                         12,
                     s.name);
            QFile::remove(path);
        }
        QVERIFY(Packs::questionPicture(1, u"q9"_qs, u"png"_qs).isEmpty());
        data.DataModuleDestroy();
    }

    // A school's bank as it comes: judgement questions typed either way with the options
    // 正确/错误, two- and three-option questions, explanations that name letters, no topics and
    // no points, over a base whose own question lists a replaced one in distinctFrom.
    void importTakesWhatSchoolsHave()
    {
        QTemporaryDir base, add, out;
        FixtureBank::Files files = FixtureBank::make();
        fair(files);
        eachQuestion([](QJsonObject &q, int) {
            if (q[u"chapter"_qs].toInt() == 310) q[u"topic"_qs] = 2;
            if (q[u"id"_qs].toInt() == 1010001) q[u"distinctFrom"_qs] = QJsonArray{3100001};
        })(files);
        // Only the shipped bank is held to its minimums.
        QJsonArray points = files.points[u"points"_qs].toArray();
        QJsonObject signs = points[1].toObject();
        signs[u"min"_qs] = 19;
        points[1] = signs;
        files.points[u"points"_qs] = points;
        FixtureBank::write(files, base.path());

        auto q = [](int id, const char *form, QStringList options, const QString &answer,
                    const QString &explain = {}) {
            QJsonObject o{{u"id"_qs, id},
                          {u"chapter"_qs, 310},
                          {u"form"_qs, QLatin1String(form)},
                          {u"stem"_qs, words(id, 16)},
                          {u"answer"_qs, answer},
                          {u"explain"_qs, explain.isEmpty() ? words(id + 1, 10) : explain},
                          {u"difficulty"_qs, 2}};
            if (!options.isEmpty()) o[u"options"_qs] = QJsonArray::fromStringList(options);
            return o;
        };
        const QJsonArray qs{
            q(3109001, "judge", {u"正确"_qs, u"错误"_qs}, u"A"_qs, u"正确答案为：A"_qs),
            q(3109002, "judge", {u"错"_qs, u"对"_qs}, u"A"_qs),
            q(3109003, "single", {u"√"_qs, u"×"_qs}, u"B"_qs),
            q(3109004, "judge", {u"对"_qs, u"错"_qs}, u"错误"_qs),
            q(3109005, "single", {u"靠右停车"_qs, u"减速慢行"_qs}, u"B"_qs,
              u"弯道视线差，故选B。"_qs),
            q(3109006, "single", {u"鸣笛催促"_qs, u"跟车通过"_qs, u"停车让行"_qs}, u"C"_qs,
              u"C项最稳妥，故选C。"_qs),
            q(3109007, "multi", {u"观察后视镜"_qs, u"加速超越"_qs, u"开启转向灯"_qs}, u"AC"_qs,
              u"答案：A、C。"_qs)};
        writeFile(add.filePath(u"questions/310.json"_qs),
                  QJsonDocument(QJsonObject{{u"questions"_qs, qs}}).toJson());

        const BankCompileResult result =
            compile(base.path(), out.filePath(u"Wendrilbase.mdb"_qs), false, {add.path()});
        QVERIFY2(result.ok, qPrintable(result.errors.join(u'\n')));
        const QString warnings = result.warnings.join(u'\n');
        QVERIFY2(!warnings.contains(u"questions/fixture.json"_qs) &&
                     !warnings.contains(u"points.json"_qs) && !warnings.contains(u"no point"_qs),
                 qPrintable(warnings));
        QVERIFY2(warnings.contains(u"310.json: question 3109006: the explanation named an option "
                                   "by its letter (\"C项\"); it now names the option's text"_qs),
                 qPrintable(warnings));
        QVERIFY2(warnings.contains(u"310.json: question 3109001: no topic; 2 (信号) is used, the "
                                   "usual topic of chapter 310"_qs),
                 qPrintable(warnings));
        QVERIFY2(result.summary.contains(
                     u"4 questions with the options 正确/错误 stored as judgement questions"_qs) &&
                     result.summary.contains(
                         u"3 choice questions with fewer than four options (the rest NULL)"_qs),
                 qPrintable(result.summary.join(u'\n')));

        Database db;
        QVERIFY(db.open(out.filePath(u"Wendrilbase.mdb"_qs)));
        Query rows;
        QVERIFY(db.run(rows,
                       u"SELECT SubID, SubFormatID, SubAnswer, SubAnalyse, SubTypeID, "
                       "AAnswer IS NULL, CAnswer IS NULL, DAnswer IS NULL FROM Sub "
                       "WHERE ChapterID = 310 ORDER BY SubID"_qs,
                       {}, true));
        const struct
        {
            int form;
            QString answer, explain;
            int nullSlots; // 100 A, 10 C, 1 D
        } expected[] = {
            {1, u"对"_qs, u"正确答案为：“正确”"_qs, 111},
            {1, u"错"_qs, {}, 111},
            {1, u"错"_qs, {}, 111},
            {1, u"错"_qs, {}, 111},
            {2, u"B"_qs, u"弯道视线差，故选“减速慢行”。"_qs, 11},
            {2, u"C"_qs, u"选项“停车让行”最稳妥，故选“停车让行”。"_qs, 1},
            {3, u"AC"_qs, u"答案：“观察后视镜”、“开启转向灯”。"_qs, 1},
        };
        for (const auto &e : expected) {
            QVERIFY(!rows.eof());
            QCOMPARE(rows.asInt(u"SubFormatID"_qs), e.form);
            QCOMPARE(Codec::CodeToStr(rows.asText(u"SubAnswer"_qs)), e.answer);
            if (!e.explain.isEmpty())
                QCOMPARE(Codec::CodeToStr(rows.asText(u"SubAnalyse"_qs)), e.explain);
            QCOMPARE(rows.asInt(u"SubTypeID"_qs), 2);
            QCOMPARE(rows.value(5).toInt() * 100 + rows.value(6).toInt() * 10 +
                         rows.value(7).toInt(),
                     e.nullSlots);
            rows.next();
        }
    }

    void importErrors_data()
    {
        QTest::addColumn<QString>("pic");
        QTest::addColumn<QString>("extraFile"); // written into the added folder
        QTest::addColumn<QString>("message");
        QTest::newRow("missing picture")
            << u"gone.png"_qs << QString() << u"picture \"gone.png\" is not in pictures/"_qs;
        QTest::newRow("not a picture type")
            << u"a.gif"_qs << QString() << u"picture \"a.gif\" is not JPEG, PNG or WebP"_qs;
        QTest::newRow("not an image") << u"broken.png"_qs << QString()
                                      << u"picture \"broken.png\" cannot be read as an image"_qs;
        QTest::newRow("other files in an added folder")
            << u"ok.png"_qs << u"chapters.json"_qs
            << u"chapters.json: an added folder may hold only questions/ and pictures/"_qs;
    }
    void importErrors()
    {
        QFETCH(QString, pic);
        QFETCH(QString, extraFile);
        QFETCH(QString, message);
        QTemporaryDir base, add, out;
        FixtureBank::write(FixtureBank::make(), base.path());
        writeFile(add.filePath(u"pictures/ok.png"_qs), image("PNG", Qt::red));
        writeFile(add.filePath(u"pictures/broken.png"_qs), "not a picture");
        if (!extraFile.isEmpty()) writeFile(add.filePath(extraFile), "{}");
        QJsonObject q = FixtureBank::question(3109001, 310, u"judge"_qs, u"对"_qs);
        q[u"pic"_qs] = pic;
        QJsonArray qs{q};
        for (int n = 2; n <= 6; ++n)
            qs.append(FixtureBank::question(3109000 + n, 310,
                                            n < 3   ? u"judge"_qs
                                            : n < 5 ? u"single"_qs
                                                    : u"multi"_qs,
                                            n < 3   ? u"错"_qs
                                            : n < 5 ? u"B"_qs
                                                    : u"AC"_qs));
        writeFile(add.filePath(u"questions/310.json"_qs),
                  QJsonDocument(QJsonObject{{u"questions"_qs, qs}}).toJson());
        const BankCompileResult result =
            compile(base.path(), out.filePath(u"Wendrilbase.mdb"_qs), false, {add.path()});
        QVERIFY(!result.ok);
        QVERIFY2(result.errors.join(u'\n').contains(message),
                 qPrintable(result.errors.join(u'\n')));
    }

    // A chapter the import brings but cannot fill: the school is told to add to its import.
    void anImportShortOfStockSaysWhereToAdd()
    {
        QTemporaryDir base, add, out;
        FixtureBank::write(FixtureBank::make(), base.path());
        writeFile(
            add.filePath(u"questions/310.json"_qs),
            QJsonDocument(QJsonObject{{u"questions"_qs, QJsonArray{FixtureBank::question(
                                                            3109001, 310, u"single"_qs, u"A"_qs)}}})
                .toJson());
        const BankCompileResult result =
            compile(base.path(), out.filePath(u"Wendrilbase.mdb"_qs), false, {add.path()});
        QVERIFY(!result.ok);
        QVERIFY2(result.errors.contains(
                     u"quotas.json: chapter 310 judge: stock 0 is below the 1 that 1 paper(s) "
                     "draw; the import brings this chapter: add questions of this form to it, or "
                     "give a lower --min-papers"_qs),
                 qPrintable(result.errors.join(u'\n')));
    }

    // A rebuild over a database in use keeps the learner's grades, marks, saved answers and
    // exam rotation, and forgets only what belonged to questions that are gone.
    void rebuildKeepsTheLearnersData()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureBank::build(dir.path()));
        const QString path = dir.filePath(u"Wendrilbase.mdb"_qs);
        {
            Database db;
            QVERIFY(db.open(path));
            Query q;
            for (const char *sql :
                 {"INSERT INTO EmpGrade VALUES ('110101200001011234', '张三', '科目一', 1500, 95, "
                  "'2026-12-01 10:00:00', false)",
                  "UPDATE Sub SET WrongMark = true WHERE SubID IN (1010001, 1010002)",
                  "INSERT INTO LastOrderSub VALUES (1010001, '对', 1)",
                  "INSERT INTO LastOrderSub VALUES (1010002, '错', 1)",
                  "INSERT INTO FinishedSub VALUES (101, 1010001, 1)",
                  "INSERT INTO FinishedSub VALUES (101, 1010002, 1)",
                  "INSERT INTO FinishedSub VALUES (101, 1010004, 2)",
                  "UPDATE ExamInfo SET JudgeCurCount = 2, OneCurCount = 1 WHERE ChapterID = 101"})
                QVERIFY2(db.run(q, QString::fromUtf8(sql), {}, false), sql);
        }
        QString errors;
        QVERIFY2(FixtureBank::build(dir.path(), dropQuestion(1), &errors),
                 qPrintable(errors)); // 1010002 goes
        QVERIFY(!QFile::exists(path + u".part"_qs));
        Database db;
        QVERIFY(db.open(path));
        QCOMPARE(count(db, u"SELECT count(*) FROM EmpGrade WHERE Mark = 95"_qs), 1);
        QCOMPARE(count(db, u"SELECT count(*) FROM Sub"_qs), 37);
        QCOMPARE(count(db, u"SELECT group_concat(SubID) FROM Sub WHERE WrongMark = true"_qs),
                 1010001);
        QCOMPARE(count(db, u"SELECT group_concat(SubID) FROM LastOrderSub"_qs), 1010001);
        QCOMPARE(count(db, u"SELECT count(*) FROM FinishedSub"_qs), 2);
        QCOMPARE(
            count(
                db,
                u"SELECT min(JudgeCurCount * 10 + OneCurCount) FROM ExamInfo WHERE ChapterID = 101"_qs),
            11);
        QCOMPARE(
            count(
                db,
                u"SELECT max(JudgeCurCount * 10 + OneCurCount) FROM ExamInfo WHERE ChapterID = 101"_qs),
            11);
        QCOMPARE(count(db, u"SELECT JudgeFactCount FROM ExamInfo WHERE ChapterID = 101 LIMIT 1"_qs),
                 2);
    }

    // An import that takes questions away takes the learner's rows on them too, table by table
    // in the same transaction, and says what it kept and removed.
    void updateRemovesTheRowsOfRemovedQuestions()
    {
        QTemporaryDir source, out;
        FixtureBank::Files files = FixtureBank::make();
        FixtureBank::write(files, source.path());
        const QString path = out.filePath(u"Wendrilbase.mdb"_qs);
        QVERIFY(compile(source.path(), path, false).ok);
        {
            Database db;
            QVERIFY(db.open(path));
            QVERIFY(StudyTables::ensure(db));
            Query q;
            // 1010002 and 1010003 go, 1010001 stays.
            for (const char *sql :
                 {"INSERT INTO EmpGrade VALUES ('110101200001011234', '张三', '科目一', 1500, 95, "
                  "'2026-12-01 10:00:00', false)",
                  "INSERT INTO ExamHistory VALUES (1, 'exam', 95, 1500, '2026-12-01 10:00:00')",
                  "UPDATE Sub SET WrongMark = true WHERE SubID IN (1010001, 1010002, 1010003)",
                  "INSERT INTO Favourite VALUES (1010001, '2026-12-01'), (1010002, '2026-12-01')",
                  "INSERT INTO ReviewSchedule (SubID, DueDay) VALUES (1010001, '2026-12-02'), "
                  "(1010002, '2026-12-02'), (1010003, '2026-12-02')",
                  "INSERT INTO AnswerLog (SubID, SubjectID, IsRight, AnsweredAt) VALUES "
                  "(1010001, 1, true, '2026-12-01'), (1010002, 1, false, '2026-12-01'), "
                  "(1010002, 1, true, '2026-12-01'), (1010003, 1, true, '2026-12-01')",
                  "INSERT INTO LastOrderSub VALUES (1010001, '对', 1), (1010003, '错', 1)",
                  "INSERT INTO FinishedSub VALUES (101, 1010001, 1), (101, 1010002, 1)"})
                QVERIFY2(db.run(q, QString::fromUtf8(sql), {}, false), sql);
        }
        dropQuestion(2)(files);
        dropQuestion(1)(files);
        FixtureBank::write(files, source.path());
        const BankCompileResult result = compile(source.path(), path, false);
        QVERIFY2(result.ok, qPrintable(result.errors.join(u'\n')));

        // Each table's rows: all of them, then those that name a question that is gone (none).
        const struct
        {
            const char *label, *rows;
            int kept, removed;
        } tables[] = {{"grades", "(SELECT NULL AS SubID FROM EmpGrade) WHERE", 1, 0},
                      {"wrong marks", "Sub WHERE WrongMark = true AND", 1, 2},
                      {"favourites", "Favourite WHERE", 1, 1},
                      {"review rows", "ReviewSchedule WHERE", 1, 2},
                      {"logged answers", "AnswerLog WHERE", 1, 3},
                      {"saved sequential answers", "LastOrderSub WHERE", 1, 1},
                      {"exam rotation rows", "FinishedSub WHERE", 1, 1}};
        Database db;
        QVERIFY(db.open(path));
        for (const auto &t : tables) {
            const QString line =
                QStringLiteral("learner's %1: %2 kept, %3 removed with their questions")
                    .arg(QLatin1String(t.label))
                    .arg(t.kept)
                    .arg(t.removed);
            QVERIFY2(result.summary.contains(line), qPrintable(result.summary.join(u'\n')));
            const QString rows = u"SELECT count(*) FROM "_qs + QLatin1String(t.rows);
            QCOMPARE(count(db, rows + u" 1 = 1"_qs), t.kept);
            QCOMPARE(count(db, rows + u" SubID NOT IN (SELECT SubID FROM Sub)"_qs), 0);
        }
        QCOMPARE(count(db, u"SELECT count(*) FROM ExamHistory"_qs), 1);
    }

    void aFileThatIsNoBankIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Wendrilbase.mdb"_qs);
        writeFile(path, "learner's notes");
        QString errors;
        QVERIFY(!FixtureBank::build(dir.path(), {}, &errors));
        QVERIFY2(errors.contains(u"cannot be opened"_qs) ||
                     errors.contains(u"is not a bank database"_qs),
                 qPrintable(errors));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("learner's notes"));
    }

    // The example folder of the bank's README imports over the shipped bank.
    void exampleImportCompiles()
    {
        QTemporaryDir out;
        const QString bank = QStringLiteral(WENDRIL_SOURCE_DIR "/data/bank");
        const BankCompileResult result = compile(bank, out.filePath(u"Wendrilbase.mdb"_qs), false,
                                                 {bank + u"/example-import"_qs});
        QVERIFY2(result.ok, qPrintable(result.errors.join(u'\n')));
        Database db;
        QVERIFY(db.open(out.filePath(u"Wendrilbase.mdb"_qs)));
        QCOMPARE(
            count(db,
                  u"SELECT count(*) FROM Sub WHERE ChapterID = 205 AND SubID / 1000 <> 2059"_qs),
            0);
        QCOMPARE(count(db, u"SELECT count(*) FROM SubPicture"_qs), 4);
        for (const QString &w : result.warnings)
            QVERIFY2(!w.contains(u"example-import"_qs), qPrintable(w));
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

    void catalogueReplacesTheMaterialIndex()
    {
        QTemporaryDir dir;
        BankCompileResult r = compileWithCatalogue(
            dir.path(), catalogue({{2, u"交通标志"_qs, {u"P10:jpg"_qs, u"P02:jpg"_qs}},
                                   {13, u"交警手势"_qs, {u"GA1:SWF"_qs}},
                                   {15, u"仪表图解"_qs, {u"ULMETH1:jpg"_qs}},
                                   {32, u"交通法规"_qs, {u"R01:txt"_qs}}}));
        QVERIFY2(r.ok, qPrintable(r.errors.join(u'\n')));
        const QString path = dir.filePath(u"Wendrilbase.mdb"_qs);
        {
            Database db;
            QVERIFY(db.open(path));
            QCOMPARE(count(db, u"SELECT count(*) FROM DriveTeach"_qs), 4);
            QCOMPARE(count(db, u"SELECT count(*) FROM DriveTeachList WHERE TeachType = 'swf'"_qs),
                     1);
            Query q;
            QVERIFY(db.run(q,
                           u"SELECT DriveTeachFirstName, DriveTeachSecondName FROM DriveTeach "
                           "WHERE DriveTeachID = 2"_qs,
                           {}, true));
            QCOMPARE(q.value(0).toString(), u"交通标志"_qs);
            QCOMPARE(q.value(1).toString(), u"列表2"_qs);
        }
        // A rebuild over the same database holds only the new catalogue.
        r = compileWithCatalogue(dir.path(), catalogue({{14, u"事故图解"_qs, {u"A01:jpg"_qs}}}));
        QVERIFY2(r.ok, qPrintable(r.errors.join(u'\n')));
        Database db;
        QVERIFY(db.open(path));
        QCOMPARE(count(db, u"SELECT group_concat(DriveTeachID) FROM DriveTeach"_qs), 14);
        QCOMPARE(count(db, u"SELECT count(*) FROM DriveTeachList"_qs), 1);
    }

    void badCataloguesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("packDir");
        QTest::addColumn<QString>("error");
        const QString bin = QStringLiteral(WENDRIL_BIN_DIR);
        QTest::newRow("resource the pack lacks")
            << catalogue({{2, u"交通标志"_qs, {u"P01:jpg"_qs, u"P99:jpg"_qs}}}) << bin
            << u"list 2: item P99: pack Pordel holds no P99 of type jpg"_qs;
        QTest::newRow("resource of another pack")
            << catalogue({{14, u"事故图解"_qs, {u"W01:jpg"_qs}}}) << bin
            << u"list 14: item W01: pack Venthro holds no W01"_qs;
        QTest::newRow("rtf text") << catalogue({{32, u"交通法规"_qs, {u"R01:rtf"_qs}}}) << bin
                                  << u"list 32: item R01: is RTF"_qs;
        QTest::newRow("type without a slot")
            << catalogue({{32, u"交通法规"_qs, {u"R01:doc"_qs}}}) << bin
            << u"list 32: item R01: type \"doc\" fits no slot"_qs;
        QTest::newRow("animation in the rich text page")
            << catalogue({{15, u"仪表图解"_qs, {u"ULMETH1:jpg"_qs, u"ULMETH2:swf"_qs}}}) << bin
            << u"list 15: item ULMETH2: type \"swf\" fits no slot"_qs;
        QTest::newRow("type other than its slot's")
            << catalogue({{8, u"交通标志"_qs, {u"L01:jpg"_qs, u"S01:swf"_qs}}}) << bin
            << u"list 8: item S01: type \"swf\" does not fit its slot"_qs;
        QTest::newRow("sign list without thumbnail")
            << catalogue({{9, u"交通标志"_qs, {u"W01:jpg"_qs}}}) << bin
            << u"list 9: thumbnail: pack Pordel holds no J9"_qs;
        QTest::newRow("empty list")
            << catalogue({{17, u"考试指南"_qs, {}}}) << bin << u"list 17: is empty"_qs;
        QTest::newRow("section without pack")
            << catalogue({{50, u"动画讲解"_qs, {u"X1:swf"_qs}}}) << bin
            << u"list 50: section \"动画讲解\" has no pack"_qs;
        QTest::newRow("packs not found")
            << catalogue({{32, u"交通法规"_qs, {u"R01:txt"_qs}}}) << u"/nonexistent"_qs
            << u"pack Drassin cannot be loaded"_qs;
    }
    void badCataloguesAreRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, packDir);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const BankCompileResult r = compileWithCatalogue(dir.path(), json, packDir);
        QVERIFY(!r.ok);
        QVERIFY2(r.errors.join(u'\n').contains(error), qPrintable(r.errors.join(u'\n')));
        QVERIFY(!QFile::exists(dir.filePath(u"Wendrilbase.mdb"_qs)));
    }

    void shippedCatalogueCompiles()
    {
        QTemporaryDir dir;
        QFile f(QStringLiteral(WENDRIL_SOURCE_DIR "/data/material/catalogue.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const BankCompileResult r = compileWithCatalogue(dir.path(), f.readAll());
        QVERIFY2(r.ok, qPrintable(r.errors.join(u'\n')));
        Database db;
        QVERIFY(db.open(dir.filePath(u"Wendrilbase.mdb"_qs)));
        QCOMPARE(count(db, u"SELECT count(*) FROM DriveTeach d WHERE NOT EXISTS (SELECT 1 FROM "
                           "DriveTeachList l WHERE l.DriveTeachID = d.DriveTeachID)"_qs),
                 0);
        QVERIFY(count(db, u"SELECT count(*) FROM DriveTeachList WHERE DriveTeachID <= 7"_qs) >=
                100);
        QCOMPARE(count(db, u"SELECT count(*) FROM DriveTeachList WHERE TeachType = 'rtf'"_qs), 0);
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
        // The first region of the second group.
        QTest::newRow("inner mongolia one") << 16 << 1 << 103 << 5 << 5;
        QTest::newRow("inner mongolia four") << 16 << 3 << 309 << 2 << 3;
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
