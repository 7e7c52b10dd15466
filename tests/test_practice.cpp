#include "common/FixtureBank.h"
#include "common/PracticeContext.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "practice/BankSelection.h"
#include "practice/Navigator.h"
#include "practice/PracticeModes.h"
#include "practice/QuestionSet.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

// The fixture's car bank, subject one, region 1: chapter 101 only, in order
// 1010001 对, 1010002 错, 1010003 对 (judgement), 1010004 D, 1010005 A, 1010006 B (single).
class TestPractice : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    std::unique_ptr<PracticeContext> open()
    {
        auto ctx = std::make_unique<PracticeContext>(m_dir->path());
        if (!ctx->dmMain.DataModuleCreate())
            return nullptr;
        ctx->ReadDriverInfo();
        return ctx;
    }

    static QList<int> ids(const PracticeSession &p)
    {
        QList<int> r;
        for (int i = 1; i <= p.count(); ++i)
            r << p.SubList.at(i).SubID;
        return r;
    }

private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        Random::seed(7);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(FixtureBank::build(m_dir->path(), [](FixtureBank::Files &f) {
            // One surplus question in the bank: never part of a set.
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            qs.append(FixtureBank::question(1010099, 101, u"judge"_qs, u"对"_qs));
            QJsonObject last = qs.last().toObject();
            last[u"surplus"_qs] = true;
            qs[qs.size() - 1] = last;
            f.questions[u"questions"_qs] = qs;
        }));
    }

    void practiceSetIsTheBankInChapterOrder()
    {
        auto ctx = open();
        PracticeSession &p = ctx->practice;
        QVERIFY(p.OpenQuestionSet(u" "_qs, 1));
        QCOMPARE(ids(p), (QList<int>{1010001, 1010002, 1010003, 1010004, 1010005, 1010006}));
        QCOMPARE(p.CurrentIndex, 1);
        QCOMPARE(p.SubList.at(0).SubID, 0);
        QCOMPARE(p.SubList.at(2).SubjectID, 1);
        // Region 3 adds its regional chapter; subject four is another bank.
        ctx->writeDriverInfo(u"SubAreaID"_qs, 3);
        QVERIFY(p.OpenQuestionSet(u" "_qs, 0));
        QCOMPARE(p.count(), 16);
        ctx->writeDriverInfo(u"SubSubID"_qs, 3);
        QVERIFY(p.OpenQuestionSet(u" "_qs, 1));
        QCOMPARE(ids(p).first(), 2030001);
        QCOMPARE(ids(p).last(), 3100006);
    }

    void statisticsFollowEveryAnswer()
    {
        auto ctx = open();
        PracticeSession &p = ctx->practice;
        QVERIFY(p.OpenQuestionSet(u" "_qs, 1));
        QCOMPARE(p.rateText(), u"正确率：0.00%"_qs);
        p.CurrentIndex = 1;
        QVERIFY(p.judge(u"对"_qs, false).right);
        p.CurrentIndex = 2;
        const auto wrong = p.judge(u"对"_qs, false);
        QVERIFY(!wrong.right);
        QCOMPARE(wrong.sound, u"WrongSound"_qs);
        p.CurrentIndex = 4;
        QCOMPARE(p.judge(u"D"_qs, false).sound, u"RightSound"_qs);
        QCOMPARE(p.rateText(), u"正确率：66.67%"_qs);
        QCOMPARE(p.countText(), u"正确/答题：2/3"_qs);
        // Answering again replaces the answer.
        p.CurrentIndex = 2;
        QVERIFY(p.judge(u"错"_qs, false).right);
        QCOMPARE(p.countText(), u"正确/答题：3/3"_qs);
        QCOMPARE(p.rateText(), u"正确率：100.00%"_qs);
    }

    void sequentialAnswersSurviveARestart()
    {
        {
            auto ctx = open();
            PracticeSession &p = ctx->practice;
            QVERIFY(!p.hasSavedSequentialAnswers());
            p.CurrentMode = QuestionSet::SequentialMode;
            QVERIFY(p.OpenSequentialSet(false));
            p.CurrentIndex = 1;
            p.judge(u"对"_qs, false);
            p.CurrentIndex = 2;
            p.judge(u"对"_qs, false);
            p.CurrentIndex = 5;
            p.judge(u"A"_qs, false);
        }
        auto ctx = open();
        PracticeSession &p = ctx->practice;
        p.CurrentMode = QuestionSet::SequentialMode;
        QVERIFY(p.hasSavedSequentialAnswers());
        QVERIFY(p.OpenSequentialSet(true));
        QCOMPARE(p.CurrentIndex, 3); // the first unanswered question
        QCOMPARE(p.SubList.at(1).MyAnswer, u"对"_qs);
        QCOMPARE(p.SubList.at(2).MyAnswer, u"对"_qs);
        QCOMPARE(p.SubList.at(5).MyAnswer, u"A"_qs);
        QVERIFY(p.SubList.at(2).WrongMark);
        QCOMPARE(p.countText(), u"正确/答题：2/3"_qs);
        // The other subject has no saved answers; a fresh start forgets them all.
        ctx->writeDriverInfo(u"SubSubID"_qs, 3);
        QVERIFY(!p.hasSavedSequentialAnswers());
        ctx->writeDriverInfo(u"SubSubID"_qs, 1);
        QVERIFY(p.OpenSequentialSet(false));
        QVERIFY(!p.hasSavedSequentialAnswers());
        QCOMPARE(p.CurrentIndex, 1);
        QCOMPARE(p.countText(), u"正确/答题：0/0"_qs);
    }

    void resumeWithEveryQuestionAnsweredShowsTheFirst()
    {
        auto ctx = open();
        PracticeSession &p = ctx->practice;
        p.CurrentMode = QuestionSet::SequentialMode;
        QVERIFY(p.OpenSequentialSet(false));
        for (int i = 1; i <= p.count(); ++i) {
            p.CurrentIndex = i;
            p.judge(u"A"_qs, false);
        }
        QVERIFY(p.OpenSequentialSet(true));
        QCOMPARE(p.CurrentIndex, 1);
        QCOMPARE(p.countText(), u"正确/答题：1/6"_qs);
    }

    void wrongQuestionBookInAndOut()
    {
        auto ctx = open();
        PracticeSession &p = ctx->practice;
        const QString wrongOnly = u" and s.WrongMark = true"_qs;
        QVERIFY(!p.OpenQuestionSet(wrongOnly, 1)); // empty book
        QCOMPARE(MessageBox::takeShown().first().text, u"没有相关试题，请重新选择！"_qs);
        QVERIFY(p.OpenQuestionSet(u" "_qs, 1));
        p.CurrentIndex = 3;
        p.judge(u"错"_qs, false); // wrong: into the book
        QVERIFY(p.current().WrongMark);
        p.judge(u"对"_qs, false); // right, removal off: stays
        QVERIFY(p.current().WrongMark);
        QVERIFY(p.OpenQuestionSet(wrongOnly, 1));
        QCOMPARE(ids(p), QList<int>{1010003});
        p.judge(u"对"_qs, true); // right, removal on: out
        QVERIFY(!p.current().WrongMark);
        QVERIFY(!p.OpenQuestionSet(wrongOnly, 1));
        QCOMPARE(ids(p), QList<int>{1010003}); // a failed load keeps the set
    }

    void mockExamShufflesChoicesAndKeepsTheirAnswers()
    {
        auto ctx = open();
        ctx->writeDriverInfo(u"SubSubID"_qs, 3);
        PracticeSession &reference = ctx->practice;
        QVERIFY(reference.OpenQuestionSet(u" "_qs, 1));
        const TSubList original = reference.SubList;
        QHash<int, QSet<QString>> rightTexts;
        for (const TSub &s : original) {
            const QString letters = Codec::CodeToStr(s.SubAnswer);
            const QString opts[4] = {s.AAnswer, s.BAnswer, s.CAnswer, s.DAnswer};
            for (QChar c : letters)
                if (s.SubFormatID > 1)
                    rightTexts[s.SubID].insert(opts[c.unicode() - u'A']);
        }
        bool moved = false;
        for (int round = 0; round < 20; ++round) {
            Query &rows = ctx->dmMain.adoqSub;
            QVERIFY(ctx->dmMain.LocalQuery(rows, QuestionSet::practiceSql(ctx->DriverInfo, u" "_qs, 1),
                                           u"open"_qs, true));
            const TSubList shuffled = QuestionSet::LoadSubList(rows, QuestionSet::MockExamMode, 3);
            for (int i = 1; i < shuffled.size(); ++i) {
                const TSub &s = shuffled.at(i);
                const TSub &o = original.at(i);
                if (s.SubFormatID == 1) {
                    QCOMPARE(s.SubAnswer, o.SubAnswer);
                    QVERIFY(s.AAnswer.isEmpty());
                    continue;
                }
                const QString opts[4] = {s.AAnswer, s.BAnswer, s.CAnswer, s.DAnswer};
                QCOMPARE(QSet<QString>(std::begin(opts), std::end(opts)),
                         QSet<QString>({o.AAnswer, o.BAnswer, o.CAnswer, o.DAnswer}));
                const QString letters = Codec::CodeToStr(s.SubAnswer);
                QCOMPARE(letters.size(), Codec::CodeToStr(o.SubAnswer).size());
                QSet<QString> named;
                QChar previous;
                for (QChar c : letters) {
                    QVERIFY(previous.isNull() || c > previous); // still in A-D order
                    previous = c;
                    named.insert(opts[c.unicode() - u'A']);
                }
                QCOMPARE(named, rightTexts.value(s.SubID));
                moved = moved || s.AAnswer != o.AAnswer;
            }
        }
        QVERIFY(moved);
    }

    void mockExamShuffleKeepsMissingOptionsLast()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureBank::build(dir.path(), [](FixtureBank::Files &f) {
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            qs.append(FixtureBank::question(1010101, 101, u"single"_qs, u"B"_qs, 2));
            qs.append(FixtureBank::question(1010102, 101, u"single"_qs, u"C"_qs, 3));
            qs.append(FixtureBank::question(1010103, 101, u"multi"_qs, u"AC"_qs, 3));
            f.questions[u"questions"_qs] = qs;
        }));
        PracticeContext ctx(dir.path());
        QVERIFY(ctx.dmMain.DataModuleCreate());
        ctx.ReadDriverInfo();
        const QString short3 = u" AND s.SubID IN (1010101, 1010102, 1010103)"_qs;
        // key texts and option counts as stored
        const QHash<int, QPair<int, QSet<QString>>> stored = {
            {1010101, {2, {u"选项B-1010101"_qs}}},
            {1010102, {3, {u"选项C-1010102"_qs}}},
            {1010103, {3, {u"选项A-1010103"_qs, u"选项C-1010103"_qs}}}};
        QSet<QString> firstTexts;
        for (int round = 0; round < 40; ++round) {
            Query &rows = ctx.dmMain.adoqSub;
            QVERIFY(ctx.dmMain.LocalQuery(rows, QuestionSet::practiceSql(ctx.DriverInfo, short3, 1),
                                          u"open"_qs, true));
            const TSubList list = QuestionSet::LoadSubList(rows, QuestionSet::MockExamMode, 1);
            QCOMPARE(list.size(), 4);
            for (int i = 1; i < list.size(); ++i) {
                const TSub &s = list.at(i);
                const auto [count, keyTexts] = stored.value(s.SubID);
                const QString opts[4] = {Codec::CodeToStr(s.AAnswer), Codec::CodeToStr(s.BAnswer),
                                         Codec::CodeToStr(s.CAnswer), Codec::CodeToStr(s.DAnswer)};
                for (int k = 0; k < 4; ++k)
                    QVERIFY2(opts[k].isEmpty() == (k >= count),
                             qPrintable(QStringLiteral("%1 slot %2").arg(s.SubID).arg(k)));
                QSet<QString> named;
                for (QChar c : Codec::CodeToStr(s.SubAnswer)) {
                    QVERIFY(c.unicode() - u'A' < count); // never an empty slot
                    named.insert(opts[c.unicode() - u'A']);
                }
                QCOMPARE(named, keyTexts);
                if (s.SubID == 1010102) firstTexts.insert(opts[0]);
            }
        }
        QCOMPARE(firstTexts.size(), 3); // the options present do move
    }

    void gridArithmetic_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("lastCell");
        QTest::newRow("empty") << 0 << 1 << QPoint();
        QTest::newRow("one") << 1 << 1 << QPoint(0, 0);
        QTest::newRow("fifteen") << 15 << 1 << QPoint(14, 0);
        QTest::newRow("sixteen") << 16 << 2 << QPoint(0, 1);
        QTest::newRow("thirty") << 30 << 2 << QPoint(14, 1);
        QTest::newRow("hundred") << 100 << 7 << QPoint(9, 6);
    }
    void gridArithmetic()
    {
        QFETCH(int, n);
        QTEST(Navigator::rowCount(n), "rows");
        if (n == 0)
            return;
        const QPoint cell = Navigator::cellOf(n);
        QTEST(cell, "lastCell");
        QCOMPARE(Navigator::numberAt(cell.y(), cell.x(), n), n);
        QCOMPARE(Navigator::numberAt(cell.y(), cell.x() + 1, n), 0); // past the last number
    }

    void columnsAndProgressBar()
    {
        QCOMPARE(Navigator::columnWidth(625, 200, 7), 40); // 7 rows fit in 200 px
        QCOMPARE(Navigator::columnWidth(625, 150, 7), 39); // a scroll bar is needed
        QCOMPARE(Navigator::progressIndex(0, 500, 100), 0);
        QCOMPARE(Navigator::progressIndex(4, 500, 100), 0);
        QCOMPARE(Navigator::progressIndex(5, 500, 100), 1);
        QCOMPARE(Navigator::progressIndex(499, 500, 100), 99);
        QCOMPARE(Navigator::progressIndex(500, 500, 100), 100);
    }

    // 1: answered right, 2: answered wrong, 3: unanswered; 4 is past the end of the set.
    void cellKinds_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("exam");
        QTest::addColumn<int>("kind");
        using K = Navigator::CellKind;
        QTest::newRow("right") << 1 << 3 << false << int(K::Right);
        QTest::newRow("wrong") << 2 << 3 << false << int(K::Wrong);
        QTest::newRow("wrong during a mock exam") << 2 << 3 << true << int(K::Right);
        QTest::newRow("unanswered") << 3 << 1 << false << int(K::Unanswered);
        QTest::newRow("current wins over wrong") << 2 << 2 << false << int(K::Current);
        QTest::newRow("past the end") << 4 << 1 << false << int(K::Empty);
        QTest::newRow("past the end, selected") << 4 << 4 << false << int(K::Current);
        QTest::newRow("placeholder 0") << 0 << 1 << false << int(K::Empty);
    }
    void cellKinds()
    {
        TSubList list(4);
        for (int i = 1; i <= 3; ++i)
            list[i].SubAnswer = Codec::StrToCode(u"对"_qs);
        list[1].MyAnswer = u"对"_qs;
        list[2].MyAnswer = u"错"_qs;
        QFETCH(int, number);
        QFETCH(int, current);
        QFETCH(bool, exam);
        QFETCH(int, kind);
        QCOMPARE(int(Navigator::cellKind(list, number, current, exam)), kind);
    }

    void bankSizesCountEveryQuestionOfTheClassChapters()
    {
        // Chapter 101 holds 6 questions and a surplus one, 103 ten, 309 six and 310 six.
        auto ctx = open();
        QCOMPARE(BankSelection::countBankSizes(ctx->dmMain, true),
                 (QStringList{u"17题"_qs, u"17题"_qs, u"17题"_qs}));
        QCOMPARE(BankSelection::countBankSizes(ctx->dmMain, false),
                 (QStringList{u"12题"_qs, u"12题"_qs, u"12题"_qs}));
        ctx->dmMain.DataModuleDestroy();
        QCOMPARE(BankSelection::countBankSizes(ctx->dmMain, true),
                 (QStringList{u"0题"_qs, u"0题"_qs, u"0题"_qs}));
    }

    void bankChoiceTables()
    {
        QCOMPARE(BankSelection::carType(2).name, u"货车类"_qs);
        QCOMPARE(BankSelection::carType(7).desc, u"A1/A3/B1"_qs);
        QCOMPARE(BankSelection::carType(1).picture, u"SelCar"_qs);
        QCOMPARE(BankSelection::subject(3).hint, u"安全文明驾驶常识考试内容"_qs);
        QCOMPARE(BankSelection::regionName(1), u"全国通用"_qs);
        QCOMPARE(BankSelection::regionName(15), u"黑龙江"_qs);
        QCOMPARE(BankSelection::regionName(32), u"西藏"_qs);
        QVERIFY(BankSelection::regionName(0).isEmpty() && BankSelection::regionName(33).isEmpty());
    }

    void modeLayoutsAndPathTexts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("setError");
        QTest::addColumn<bool>("mbSetError");
        QTest::newRow("chapter") << u"章节练习"_qs << false << true << false;
        QTest::newRow("sequential") << u"顺序练习"_qs << false << true << false;
        QTest::newRow("random") << u"随机练习"_qs << false << true << false;
        QTest::newRow("special") << u"强化练习"_qs << false << true << false;
        QTest::newRow("wrong book") << u"错题练习"_qs << false << false << true;
        QTest::newRow("mock exam") << u"模拟考试"_qs << true << false << false;
        QTest::newRow("simulation") << u"仿真练习"_qs << false << false << false;
    }
    void modeLayoutsAndPathTexts()
    {
        QFETCH(QString, mode);
        const PracticeModes::Layout l = PracticeModes::layoutFor(mode);
        QTEST(l.mockExam, "exam");
        QTEST(l.setError, "setError");
        QTEST(l.mbSetError, "mbSetError");
        QCOMPARE(PracticeModes::pathTexts(u"小车类"_qs, mode, 12),
                 (QStringList{u"【小车类】"_qs, mode + u"（共计12题）"_qs, QString()}));
    }
};

QTEST_GUILESS_MAIN(TestPractice)
#include "test_practice.moc"
