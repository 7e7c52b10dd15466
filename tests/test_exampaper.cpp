#include "common/FixtureBank.h"
#include "common/PracticeContext.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/Codec.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "exams/ExamPaper.h"
#include "exams/ExamRules.h"

#include <QCoreApplication>
#include <QFile>

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using Counts = QMap<QString, int>; // "chapter/form" -> questions in the paper
Q_DECLARE_METATYPE(Counts)

namespace {

// Adds questions of one chapter and form to the fixture, numbered from `first`.
void addQuestions(FixtureBank::Files &f, int chapter, const QString &form, int count, int first)
{
    QJsonArray qs = f.questions[u"questions"_qs].toArray();
    for (int i = 0; i < count; ++i)
        qs.append(FixtureBank::question(chapter * 10000 + first + i, chapter, form,
                                        form == u"judge" ? u"对"_qs : u"B"_qs));
    f.questions[u"questions"_qs] = qs;
}

Counts composition(const PracticeSession &p)
{
    Counts c;
    for (int i = 1; i <= p.count(); ++i)
        ++c[QStringLiteral("%1/%2")
                .arg(p.SubList.at(i).ChapterID)
                .arg(p.SubList.at(i).SubFormatID)];
    return c;
}

int scalar(AppContext &ctx, const QString &sql)
{
    Query q;
    return ctx.dmMain.LocalQuery(q, sql, u"open"_qs, true) ? q.value(0).toInt() : -1;
}

void exec(AppContext &ctx, const QString &sql)
{
    Query q;
    QVERIFY(ctx.dmMain.LocalQuery(q, sql, u"execute"_qs, true));
}

TSub question(int format, const QString &answer, const QString &mine)
{
    TSub s;
    s.SubFormatID = format;
    s.SubAnswer = Codec::StrToCode(answer);
    s.MyAnswer = mine;
    return s;
}

} // namespace

class TestExamPaper : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PracticeContext> m_ctx;
    bool m_shipped = false; // m_ctx holds a copy of the shipped bank

    void openBank(const std::function<void(FixtureBank::Files &)> &change = {})
    {
        m_ctx.reset();
        m_shipped = false;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(FixtureBank::build(m_dir->path(), change));
        m_ctx = std::make_unique<PracticeContext>(m_dir->path());
        QVERIFY(m_ctx->dmMain.DataModuleCreate());
        m_ctx->ReadDriverInfo();
    }

    void select(int area, int subject)
    {
        m_ctx->writeDriverInfo(u"SubAreaID"_qs, area);
        m_ctx->writeDriverInfo(u"SubSubID"_qs, subject);
    }

private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        Random::seed(11);
        Clock::setFixed({});
    }

    void paperFollowsQuotasAndExtras_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("subject");
        QTest::addColumn<Counts>("counts");
        QTest::newRow("national, one")
            << 1 << 1
            << Counts{{u"101/1"_qs, 1}, {u"101/2"_qs, 1}, {u"103/1"_qs, 5}, {u"103/2"_qs, 5}};
        QTest::newRow("chongqing, one") << 5 << 1
                                        << Counts{{u"101/1"_qs, 1},
                                                  {u"101/2"_qs, 1},
                                                  {u"203/1"_qs, 2},
                                                  {u"203/2"_qs, 3},
                                                  {u"103/2"_qs, 5}};
        QTest::newRow("guangdong, one")
            << 2 << 1
            << Counts{{u"101/1"_qs, 1}, {u"101/2"_qs, 1}, {u"203/1"_qs, 4}, {u"203/2"_qs, 6}};
        QTest::newRow("jiangxi, four")
            << 20 << 3 << Counts{{u"310/1"_qs, 1}, {u"309/1"_qs, 2}, {u"309/2"_qs, 3}};
        QTest::newRow("chongqing, four")
            << 5 << 3
            << Counts{{u"310/1"_qs, 1}, {u"203/1"_qs, 1}, {u"203/2"_qs, 1}, {u"309/2"_qs, 3}};
        QTest::newRow("guangdong, four")
            << 2 << 3 << Counts{{u"310/1"_qs, 1}, {u"203/1"_qs, 2}, {u"203/2"_qs, 3}};
    }
    void paperFollowsQuotasAndExtras()
    {
        QFETCH(int, area);
        QFETCH(int, subject);
        QFETCH(Counts, counts);
        openBank();
        select(area, subject);
        QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
        const PracticeSession &p = m_ctx->practice;
        QCOMPARE(composition(p), counts);
        QCOMPARE(p.CurrentIndex, 1);
        for (int i = 2; i <= p.count(); ++i) {
            const TSub &a = p.SubList.at(i - 1), &b = p.SubList.at(i);
            QVERIFY(a.SubFormatID < b.SubFormatID ||
                    (a.SubFormatID == b.SubFormatID && a.ChapterID <= b.ChapterID));
        }
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void formatsThatRanShortAreReset_data()
    {
        QTest::addColumn<int>("quota");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("reset");
        // Chapter 101 holds 3 judgement questions.
        QTest::newRow("unused stock equals the quota") << 2 << 1 << false;
        QTest::newRow("one short of the quota") << 3 << 1 << true;
        QTest::newRow("count 0, used within stock") << 0 << 3 << false;
        QTest::newRow("count 0, used beyond stock") << 0 << 4 << true;
    }
    void formatsThatRanShortAreReset()
    {
        QFETCH(int, quota);
        QFETCH(int, used);
        QFETCH(bool, reset);
        openBank();
        exec(*m_ctx,
             QStringLiteral(
                 "UPDATE ExamInfo SET JudgeCount = %1 WHERE ChapterID = 101 AND CarTypeSubID = 1")
                 .arg(quota));
        exec(*m_ctx,
             QStringLiteral(
                 "UPDATE ExamInfo SET JudgeCurCount = %1, OneCurCount = 1 WHERE ChapterID = 101")
                 .arg(used));
        exec(*m_ctx, u"INSERT INTO FinishedSub VALUES (101, 1010001, 1), (101, 1010004, 2)"_qs);
        QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub WHERE SubFormatID = 1"_qs),
                 reset ? 0 : 1);
        // Every row of the chapter is reset, whatever its selection; other formats keep theirs.
        QCOMPARE(
            scalar(*m_ctx, u"SELECT max(JudgeCurCount) FROM ExamInfo WHERE ChapterID = 101"_qs),
            reset ? 0 : used);
        QCOMPARE(scalar(*m_ctx, u"SELECT min(OneCurCount) FROM ExamInfo WHERE ChapterID = 101"_qs),
                 1);
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub WHERE SubFormatID = 2"_qs), 1);
    }

    void recordedPapersRotateThroughTheStock()
    {
        // Guangdong, subject one: 101 (J1 S1 of 3 + 3) and 203 (J4 S6 of 8 + 12).
        openBank([](FixtureBank::Files &f) {
            addQuestions(f, 203, u"judge"_qs, 4, 101);
            addQuestions(f, 203, u"single"_qs, 6, 201);
        });
        select(2, 1);
        QSet<int> seen;
        for (int paper = 0; paper < 2; ++paper) {
            QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
            QCOMPARE(m_ctx->practice.count(), 12);
            for (int i = 1; i <= 12; ++i) {
                const int id = m_ctx->practice.SubList.at(i).SubID;
                QVERIFY2(!seen.contains(id), "a recorded question came back before a reset");
                seen.insert(id);
            }
            int processed = 0;
            ExamPaper::RecordPaper(*m_ctx, m_ctx->practice.SubList, [&] { ++processed; });
            QCOMPARE(processed, 12);
        }
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub"_qs), 24);
        // Used counts advance in every row of the chapter, other subjects included.
        QCOMPARE(
            scalar(*m_ctx, u"SELECT min(JudgeCurCount) FROM ExamInfo WHERE ChapterID = 203"_qs), 8);
        QCOMPARE(scalar(*m_ctx, u"SELECT min(OneCurCount) FROM ExamInfo WHERE ChapterID = 203"_qs),
                 12);
        // Chapter 203 is used up: the third paper starts its rotation again; 101 still has stock.
        QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
        QCOMPARE(m_ctx->practice.count(), 12);
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub WHERE ChapterID = 203"_qs), 0);
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub WHERE ChapterID = 101"_qs), 4);
        // Unrecorded papers (the mock exam) leave the rotation alone.
        QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub"_qs), 4);
    }

    void anEmptyPaperIsReportedAndLeavesNoQuestion()
    {
        openBank();
        exec(*m_ctx, u"DELETE FROM Sub"_qs);
        QVERIFY(!ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
        QCOMPARE(m_ctx->practice.count(), 0);
        QCOMPARE(m_ctx->practice.CurrentIndex, 0);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, u"没有相关试题，请重新选择！"_qs);
    }

    void score_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("passes");
        QTest::newRow("four, 45 of 50") << 3 << 45 << 50 << 90 << true;
        QTest::newRow("four, 44 of 50") << 3 << 44 << 50 << 88 << false;
        QTest::newRow("one, 90 of 100") << 1 << 90 << 100 << 90 << true;
        QTest::newRow("one, 89 of 100") << 1 << 89 << 100 << 89 << false;
        QTest::newRow("one, all") << 1 << 100 << 100 << 100 << true;
    }
    void score()
    {
        QFETCH(int, subject);
        QFETCH(int, right);
        QFETCH(int, total);
        TSubList list{TSub{}};
        for (int i = 0; i < total; ++i)
            list << question(1, u"对"_qs, i < right ? u"对"_qs : u"错"_qs);
        const int s = ExamPaper::Score(list, subject);
        QTEST(s, "score");
        QTEST(s >= ExamPaper::PassMark, "passes");
    }

    void onlyExactAnswersScore()
    {
        TSubList list{TSub{}};
        list << question(3, u"ABD"_qs, u"ABD"_qs)  // right
             << question(3, u"ABD"_qs, u"AB"_qs)   // a letter missing
             << question(3, u"ABD"_qs, u"ABCD"_qs) // a letter too many
             << question(2, u"C"_qs, QString())    // unanswered
             << question(2, u"C"_qs, u"C"_qs);     // right
        QCOMPARE(ExamPaper::Score(list, 1), 2);
        QCOMPARE(ExamPaper::Score(list, 3), 4);
    }

    void clock_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("next"); // empty: time is up
        QTest::addColumn<int>("used");
        QTest::newRow("start") << u"45:00"_qs << u"44:59"_qs << 0;
        QTest::newRow("first tick") << u"44:59"_qs << u"44:58"_qs << 1;
        QTest::newRow("minute turns") << u"10:00"_qs << u"09:59"_qs << 2100;
        QTest::newRow("two left") << u"00:02"_qs << u"00:01"_qs << 2698;
        QTest::newRow("last second") << u"00:01"_qs << QString() << 2699;
    }
    void clock()
    {
        QFETCH(QString, label);
        QFETCH(QString, next);
        const auto t = ExamPaper::tick(label);
        QCOMPARE(t.has_value(), !next.isEmpty());
        if (t) QCOMPARE(*t, next);
        QTEST(ExamPaper::useTime(label, 2700), "used");
    }

    void examRulesPerSubject_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("wrongLimit");
        QTest::addColumn<int>("usedAtTimeUp");
        QTest::newRow("科目一") << 1 << u"科目一"_qs << 100 << 1 << u"45:00"_qs << 11 << 2699;
        QTest::newRow("科目四") << 3 << u"科目四"_qs << 50 << 2 << u"30:00"_qs << 6 << 1799;
    }
    void examRulesPerSubject()
    {
        QFETCH(int, subject);
        QFETCH(int, questions);
        QFETCH(int, points);
        QFETCH(int, wrongLimit);
        const ExamRules &r = examRules(subject);
        QTEST(r.subject(), "name");
        QCOMPARE(r.questions, questions);
        QCOMPARE(r.pointsEach, points);
        QTEST(r.fullClock(), "clock");
        QCOMPARE(r.passMark, 90);
        QCOMPARE(r.wrongLimit, wrongLimit);
        // A full paper scores 100; the limit is the first wrong count that cannot reach 90.
        QCOMPARE(questions * points, 100);
        QVERIFY((questions - wrongLimit) * points < r.passMark);
        QVERIFY((questions - wrongLimit + 1) * points >= r.passMark);
        QTEST(ExamPaper::useTime(u"00:01"_qs, r.seconds()), "usedAtTimeUp");
        QCOMPARE(ExamPaper::useTime(r.fullClock(), r.seconds()), 0);
    }

    void papersOfTheShippedBankHoldNoQuestionTwice_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("subject");
        QTest::newRow("extras of judgement and single choice, one") << 1 << 1;
        QTest::newRow("extras of judgement and single choice, four") << 20 << 3;
        QTest::newRow("extras of single choice, one") << 5 << 1;
        QTest::newRow("no extras, one") << 2 << 1;
    }
    void papersOfTheShippedBankHoldNoQuestionTwice()
    {
        QFETCH(int, area);
        QFETCH(int, subject);
        const QString shipped = QCoreApplication::applicationDirPath() + u"/Wendrilbase.mdb"_qs;
        if (!QFile::exists(shipped)) QSKIP("the shipped bank is not built");
        m_ctx.reset();
        m_shipped = false;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::copy(shipped, m_dir->filePath(u"Wendrilbase.mdb"_qs)));
        m_ctx = std::make_unique<PracticeContext>(m_dir->path());
        QVERIFY(m_ctx->dmMain.DataModuleCreate());
        m_ctx->ReadDriverInfo();
        select(area, subject);
        for (int paper = 0; paper < 60; ++paper) {
            QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
            const PracticeSession &p = m_ctx->practice;
            QSet<int> ids;
            for (int i = 1; i <= p.count(); ++i) {
                const int id = p.SubList.at(i).SubID;
                QVERIFY2(
                    !ids.contains(id),
                    qPrintable(
                        QStringLiteral("paper %1 holds question %2 twice").arg(paper).arg(id)));
                ids.insert(id);
            }
            // Every other paper is recorded, so draws also meet used stock and resets.
            if (paper % 2) ExamPaper::RecordPaper(*m_ctx, m_ctx->practice.SubList);
        }
    }

    // Every selection of the shipped bank, over 60 recorded papers (past several resets of
    // each rotation): every paper holds the exam's number of questions, none twice.
    void shippedPapersAreFullOverTheRotation_data()
    {
        QTest::addColumn<int>("carType");
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("area");
        for (int car = 1; car <= 3; ++car)
            for (const int subject : {1, 3})
                for (int area = 1; area <= 32; ++area)
                    QTest::addRow("class %d, subject %d, region %d", car, subject, area)
                        << car << subject << area;
    }
    void shippedPapersAreFullOverTheRotation()
    {
        QFETCH(int, carType);
        QFETCH(int, subject);
        QFETCH(int, area);
        const QString shipped = QCoreApplication::applicationDirPath() + u"/Wendrilbase.mdb"_qs;
        if (!QFile::exists(shipped)) QSKIP("the shipped bank is not built");
        if (!m_shipped) {
            m_ctx.reset();
            m_dir = std::make_unique<QTemporaryDir>();
            QVERIFY(QFile::copy(shipped, m_dir->filePath(u"Wendrilbase.mdb"_qs)));
            QFile::setPermissions(m_dir->filePath(u"Wendrilbase.mdb"_qs),
                                  QFile::ReadOwner | QFile::WriteOwner);
            m_ctx = std::make_unique<PracticeContext>(m_dir->path());
            QVERIFY(m_ctx->dmMain.DataModuleCreate());
            m_ctx->ReadDriverInfo();
            m_shipped = true;
        }
        // Each selection starts from a fresh rotation.
        exec(*m_ctx, u"DELETE FROM FinishedSub"_qs);
        exec(*m_ctx, u"UPDATE ExamInfo SET JudgeCurCount = 0, OneCurCount = 0, MoreCurCount = 0"_qs);
        m_ctx->writeDriverInfo(u"SubCarTypeID"_qs, carType);
        select(area, subject);
        const int size = examRules(subject).questions;
        for (int paper = 1; paper <= 60; ++paper) {
            QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
            const PracticeSession &p = m_ctx->practice;
            QSet<int> ids;
            for (int i = 1; i <= p.count(); ++i)
                ids.insert(p.SubList.at(i).SubID);
            QVERIFY2(p.count() == size && ids.size() == size,
                     qPrintable(QStringLiteral("paper %1: %2 questions, %3 different")
                                    .arg(paper)
                                    .arg(p.count())
                                    .arg(ids.size())));
            ExamPaper::RecordPaper(*m_ctx, m_ctx->practice.SubList);
        }
    }

    void recordingWritesEachQuestionOnce()
    {
        openBank();
        QVERIFY(ExamPaper::GeneratePaper(*m_ctx, m_ctx->practice));
        TSubList &list = m_ctx->practice.SubList;
        list.append(list.at(1)); // a question held twice
        ExamPaper::RecordPaper(*m_ctx, m_ctx->practice.SubList);
        QCOMPARE(scalar(*m_ctx, u"SELECT count(*) FROM FinishedSub"_qs), list.size() - 2);
        QCOMPARE(scalar(*m_ctx, u"SELECT count(DISTINCT SubID) FROM FinishedSub"_qs),
                 list.size() - 2);
    }

    void gradeRowHoldsTheHandIn()
    {
        openBank();
        m_ctx->writeDriverInfo(u"ID"_qs, u"110101200001011234"_qs);
        m_ctx->writeDriverInfo(u"Name"_qs, u"O'Neil 王"_qs);
        select(1, 3);
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
        QVERIFY(ExamPaper::SaveGrade(*m_ctx, m_ctx->practice.CurrentMode, 90, u"00:01"_qs));
        Query q;
        QVERIFY(m_ctx->dmMain.LocalQuery(q, u"SELECT * FROM EmpGrade"_qs, u"open"_qs, true));
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asText(u"EmpID"_qs), u"110101200001011234"_qs);
        QCOMPARE(q.asText(u"EmpName"_qs), u"O'Neil 王"_qs);
        QCOMPARE(q.asText(u"SubName"_qs), u"科目四"_qs);
        QCOMPARE(q.asInt(u"UseTime"_qs), 1799); // "科目四" runs 30 minutes
        QCOMPARE(q.asInt(u"Mark"_qs), 90);
        QCOMPARE(q.asText(u"ReferDate"_qs), u"2026-12-15 09:05:07"_qs);
        QVERIFY(!q.asBool(u"IsRefer"_qs));
        Clock::setFixed({});
    }
};

QTEST_GUILESS_MAIN(TestExamPaper)
#include "test_exampaper.moc"
