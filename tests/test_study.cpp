#include "common/FixtureBank.h"
#include "common/PracticeContext.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "exams/ExamPaper.h"
#include "practice/QuestionSet.h"
#include "practice/Favourites.h"
#include "study/QuestionSearch.h"
#include "study/Readiness.h"
#include "practice/ReviewSchedule.h"
#include "practice/StudyLog.h"
#include "study/StudyProgress.h"
#include "study/StudyTransfer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>
#include <numeric>
#include <random>

// The fixture's car bank, subject one, region 1: chapter 101 in order 1010001 对, 1010002 错,
// 1010003 对 (judgement), 1010004 D, 1010005 A, 1010006 B (single); papers take one judgement
// and one single-choice question of 101 plus the region's extras of chapter 103 (5 and 5).
class TestStudy : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    const QDate m_day0{2026, 3, 2};

    static std::unique_ptr<PracticeContext> open(const QString &folder)
    {
        auto ctx = std::make_unique<PracticeContext>(folder);
        if (!ctx->dmMain.DataModuleCreate()) return nullptr;
        ctx->ReadDriverInfo();
        return ctx;
    }
    std::unique_ptr<PracticeContext> open() { return open(m_dir->path()); }

    void at(int day, int hour = 10, int second = 0)
    {
        Clock::setFixed(QDateTime(m_day0.addDays(day), QTime(hour, 0, second)));
    }

    // Answers one question of the bank in a mode.
    static PracticeSession::Judged answer(PracticeContext &ctx, const QString &mode, int subId,
                                          const QString &text, bool removeWhenRight = false)
    {
        PracticeSession &p = ctx.practice;
        p.CurrentMode = mode;
        if (!p.OpenQuestionSet(QStringLiteral(" and s.SubID = %1").arg(subId), 1)) return {};
        return p.judge(text, removeWhenRight);
    }

    static bool inBook(AppContext &ctx, int subId)
    {
        Query q;
        ctx.dmMain.LocalQuery(q, u"SELECT WrongMark FROM Sub WHERE SubID = ?"_qs, u"open"_qs, false,
                              {subId});
        return q.asBool(u"WrongMark"_qs);
    }

    static QJsonObject stem(int id, int chapter, const QString &text, const QStringList &options,
                            const QString &explain)
    {
        QJsonObject q = FixtureBank::question(id, chapter, u"single"_qs, u"A"_qs);
        q[u"stem"_qs] = text;
        q[u"options"_qs] = QJsonArray::fromStringList(options);
        q[u"explain"_qs] = explain;
        return q;
    }

private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        MessageBox::takeShown();
        Random::seed(11);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(FixtureBank::build(m_dir->path()));
    }
    void cleanup() { Clock::setFixed({}); }

    // Answers as "<day><kind>": w/r wrong/right in random practice, W/R in "今日复习". Due days
    // after each answer, or "out" when the question left the book.
    void reviewFollowsTheAnswerDays_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("due");
        QTest::newRow("two right reviews on due days in a row") << u"0w 1R 4R"_qs << u"1 4 out"_qs;
        QTest::newRow("a review before the due day counts nothing")
            << u"0w 0R 1R 2R 4R"_qs << u"1 1 4 4 out"_qs;
        QTest::newRow("right answers in other modes leave the schedule")
            << u"0w 1r 1R 4r 4R"_qs << u"1 1 4 4 out"_qs;
        QTest::newRow("a late review counts") << u"0w 3R 9R"_qs << u"1 6 out"_qs;
        QTest::newRow("a wrong answer resets the run, not the gap")
            << u"0w 1R 4W 5R 12R"_qs << u"1 4 5 12 out"_qs;
        QTest::newRow("gaps grow to 15 days")
            << u"0w 1R 4W 5R 12w 13R 28W 29R 44R"_qs << u"1 4 5 12 13 28 29 44 out"_qs;
        QTest::newRow("a wrong answer elsewhere brings it back the next day")
            << u"0w 1R 2w 3R 10R"_qs << u"1 4 3 10 out"_qs;
    }
    void reviewFollowsTheAnswerDays()
    {
        QFETCH(QString, answers);
        QFETCH(QString, due);
        auto ctx = open();
        const QStringList steps = answers.split(u' ');
        const QStringList expected = due.split(u' ');
        QCOMPARE(steps.size(), expected.size());
        const int id = 1010001; // right answer "对"
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString &s = steps.at(i);
            const int day = s.chopped(1).toInt();
            const QChar kind = s.back();
            at(day);
            const bool review = kind.isUpper();
            const bool right = kind.toLower() == u'r';
            answer(*ctx, review ? ReviewSchedule::Mode : u"随机练习"_qs, id,
                   right ? u"对"_qs : u"错"_qs);
            const QString context = QStringLiteral("after %1").arg(s);
            if (expected.at(i) == u"out") {
                QVERIFY2(!inBook(*ctx, id), qPrintable(context));
                QVERIFY2(!ctx->practice.current().WrongMark, qPrintable(context));
                QVERIFY2(!ReviewSchedule::dueDay(ctx->dmMain, id).isValid(), qPrintable(context));
                continue;
            }
            const int dueDay = expected.at(i).toInt();
            QVERIFY2(inBook(*ctx, id), qPrintable(context));
            QCOMPARE(m_day0.daysTo(ReviewSchedule::dueDay(ctx->dmMain, id)), dueDay);
            // In the due list from the due day on, not the day before.
            QCOMPARE(ReviewSchedule::dueCount(ctx->dmMain, ctx->DriverInfo, m_day0.addDays(dueDay)),
                     1);
            if (dueDay > day)
                QCOMPARE(ReviewSchedule::dueCount(ctx->dmMain, ctx->DriverInfo,
                                                  m_day0.addDays(dueDay - 1)),
                         0);
        }
    }

    void bookRulesStayAsTheyAreOutsideTheReview()
    {
        auto ctx = open();
        PracticeSession &p = ctx->practice;
        at(0);
        // A right answer keeps the question unless "答对自动删除" is ticked, in any mode.
        answer(*ctx, u"随机练习"_qs, 1010002, u"对"_qs);
        QVERIFY(inBook(*ctx, 1010002));
        at(1);
        QVERIFY(answer(*ctx, ReviewSchedule::Mode, 1010002, u"错"_qs).right);
        QVERIFY(inBook(*ctx, 1010002)); // one right review is not enough
        at(4);
        answer(*ctx, u"错题练习"_qs, 1010002, u"错"_qs, true);
        QVERIFY(!inBook(*ctx, 1010002)); // removal ticked: out at once, as always
        QVERIFY(!ReviewSchedule::dueDay(ctx->dmMain, 1010002).isValid()); // and off the schedule
        QCOMPARE(ReviewSchedule::dueCount(ctx->dmMain, ctx->DriverInfo, m_day0.addDays(30)), 0);
        // A question put into the book by hand has no schedule: it is due at once.
        QVERIFY(p.OpenQuestionSet(u" and s.SubID = 1010004"_qs, 1));
        QVERIFY(p.setWrongMark(1, true));
        QVERIFY(p.OpenQuestionSet(ReviewSchedule::dueCondition(m_day0.addDays(4)), 1));
        QCOMPARE(p.count(), 1);
        QCOMPARE(p.SubList.at(1).SubID, 1010004);
        // The mock exam's wrong answers enter the book and the schedule like any other.
        at(5);
        answer(*ctx, QuestionSet::MockExamMode, 1010005, u"C"_qs);
        QCOMPARE(ReviewSchedule::dueDay(ctx->dmMain, 1010005), m_day0.addDays(6));
    }

    void favouritesAreASetOfTheirOwn()
    {
        auto ctx = open();
        TdmMain &dm = ctx->dmMain;
        PracticeSession &p = ctx->practice;
        QVERIFY(!p.OpenQuestionSet(Favourites::condition(), 1));
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{PracticeSession::NoQuestionsText});
        QVERIFY(Favourites::add(dm, 1010005));
        QVERIFY(Favourites::add(dm, 1010005)); // twice is once
        QVERIFY(Favourites::toggle(dm, 1010002));
        QVERIFY(Favourites::contains(dm, 1010002));
        QCOMPARE(Favourites::ids(dm), (QList<int>{1010002, 1010005}));
        QVERIFY(p.OpenQuestionSet(Favourites::condition(), 1));
        QCOMPARE(p.count(), 2);
        QVERIFY(!p.SubList.at(1).WrongMark); // separate from the wrong book
        QVERIFY(!Favourites::toggle(dm, 1010002));
        QVERIFY(Favourites::remove(dm, 1010005));
        QVERIFY(Favourites::ids(dm).isEmpty());
    }

    void progressCountsTheLatestAnswerOfEachQuestion()
    {
        auto ctx = open();
        at(0, 10, 0);
        answer(*ctx, u"随机练习"_qs, 1010001, u"错"_qs); // 0 s after the load
        PracticeSession &p = ctx->practice;
        at(0, 10, 30);
        p.judge(u"对"_qs, false); // same question again, 30 s later: now right
        at(0, 11, 0);
        p.judge(u"错"_qs, false); // an hour later: counts as the cap
        at(0, 11, 0);
        answer(*ctx, u"随机练习"_qs, 1010004, u"D"_qs);
        answer(*ctx, u"随机练习"_qs, 1010005, u"B"_qs);
        // A mock exam answer counts for the chapter but its time is the exam's.
        at(0, 11, 50);
        answer(*ctx, QuestionSet::MockExamMode, 1010006, u"B"_qs);
        at(0, 11, 55);
        p.judge(u"B"_qs, false);

        const StudyProgress::Progress pr = StudyProgress::load(ctx->dmMain, ctx->DriverInfo);
        QCOMPARE(pr.chapters.size(), 1);
        const StudyProgress::Chapter &c = pr.chapters.first();
        QCOMPARE(c.chapterId, 101);
        QCOMPARE(c.name, u"法规"_qs);
        QCOMPARE(c.questions, 6);
        QCOMPARE(c.seen, 4);
        QCOMPARE(c.right, 2); // 1010001 wrong at last, 1010004 right, 1010005 wrong, 1010006 right
        QCOMPARE(c.unseen(), 2);
        QCOMPARE(c.accuracy(), 0.5);
        QCOMPARE(pr.answers, 7);
        QCOMPARE(pr.practiceSeconds, qint64(0 + 30 + StudyLog::MaxSecondsPerAnswer + 0 + 0));

        // Exams: the grade book's rows join the history once, and stay after their upload.
        ctx->practice.CurrentMode = QuestionSet::MockExamMode;
        at(1, 9);
        QVERIFY(ExamPaper::SaveGrade(*ctx, ctx->practice.CurrentMode, 86, u"15:00"_qs));
        at(2, 9);
        QVERIFY(ExamPaper::SaveGrade(*ctx, ctx->practice.CurrentMode, 93, u"20:00"_qs));
        Query cmd;
        QVERIFY(ctx->dmMain.LocalQuery(cmd, u"DELETE FROM EmpGrade WHERE Mark = 86"_qs,
                                       u"execute"_qs, false));
        QVERIFY(ctx->dmMain.LocalQuery(
            cmd,
            u"INSERT INTO EmpGrade (EmpID, EmpName, SubName, UseTime, Mark, ReferDate, IsRefer) VALUES ('1', 'x', '科目一', 600, 70, '2026-01-05 08:00:00', false)"_qs,
            u"execute"_qs, false));
        const StudyProgress::Progress later = StudyProgress::load(ctx->dmMain, ctx->DriverInfo);
        QCOMPARE(later.exams.size(), 3);
        QCOMPARE(later.exams.at(0).mark, 70);
        QVERIFY(later.exams.at(0).kind.isEmpty());
        QCOMPARE(later.exams.at(1).mark, 86);
        QCOMPARE(later.exams.at(1).when, QDateTime(m_day0.addDays(1), QTime(9, 0)));
        QCOMPARE(later.exams.at(2).kind, QuestionSet::MockExamMode);
        QCOMPARE(later.examSeconds, qint64(600 + 1800 + 1500));
        ctx->writeDriverInfo(u"SubSubID"_qs, 3);
        QVERIFY(StudyProgress::load(ctx->dmMain, ctx->DriverInfo).exams.isEmpty());
    }

    void paperCompositionIncludesTheRegionalExtras_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("cells"); // chapter/form/drawn
        QTest::newRow("subject one, nationwide") << 1 << 1 << u"101/1/1 101/2/1 103/1/5 103/2/5"_qs;
        QTest::newRow("subject one, region 5")
            << 1 << 5 << u"101/1/1 101/2/1 203/1/2 203/2/3 103/2/5"_qs;
        QTest::newRow("subject four, region 2") << 3 << 2 << u"203/1/2 203/2/3 310/1/1"_qs;
        QTest::newRow("subject four, region 20") << 3 << 20 << u"310/1/1 309/1/2 309/2/3"_qs;
    }
    void paperCompositionIncludesTheRegionalExtras()
    {
        QFETCH(int, subject);
        QFETCH(int, area);
        QFETCH(QString, cells);
        auto ctx = open();
        ctx->writeDriverInfo(u"SubSubID"_qs, subject);
        ctx->writeDriverInfo(u"SubAreaID"_qs, area);
        QStringList got;
        for (const Readiness::Cell &c : Readiness::composition(*ctx))
            got << QStringLiteral("%1/%2/%3").arg(c.chapterId).arg(c.form).arg(c.drawn);
        QCOMPARE(got, cells.split(u' '));
    }

    void readinessRestsOnTheAnswers()
    {
        auto ctx = open();
        at(0);
        const Readiness::Estimate empty = Readiness::estimate(*ctx);
        QCOMPARE(empty.answered, 0);
        QCOMPARE(empty.questions, 12);
        QCOMPARE(empty.probability, 0.0); // 12 questions of one point never make 90
        // The fixture's paper is small: pass it with 11 of 12.
        const Readiness::Estimate none =
            Readiness::estimate(Readiness::composition(*ctx), 1, 11, 5);
        // Every extra question right (chapter 103 is drawn by the region, met in exams only).
        for (int n = 0; n < 10; ++n)
            StudyLog::recordAnswer(
                ctx->dmMain, {1030001 + n, 1, QuestionSet::MockExamMode, true, Clock::now(), 5});
        answer(*ctx, u"随机练习"_qs, 1010001, u"对"_qs);
        answer(*ctx, u"随机练习"_qs, 1010004, u"D"_qs);
        QList<Readiness::Cell> cells = Readiness::composition(*ctx);
        QCOMPARE(cells.at(2).answered, 5);
        QCOMPARE(cells.at(2).right, 5);
        const Readiness::Estimate good = Readiness::estimate(cells, 1, 11, 5);
        QCOMPARE(good.answered, 12);
        QVERIFY(good.probability > none.probability + 0.2);
        QVERIFY(good.low <= good.probability && good.probability <= good.high);
        // The same answers, all wrong.
        for (Readiness::Cell &c : cells)
            c.right = 0;
        const Readiness::Estimate bad = Readiness::estimate(cells, 1, 90, 5);
        QVERIFY(bad.probability < 0.01);
        // The same accuracy on more answers: a narrower interval.
        const QList<Readiness::Cell> few{{309, 1, 50, 20, 19}}, many{{309, 1, 50, 2000, 1900}};
        const Readiness::Estimate onFew = Readiness::estimate(few, 2, 90, 5),
                                  onMany = Readiness::estimate(many, 2, 90, 5);
        QVERIFY(onFew.high - onFew.low > 2 * (onMany.high - onMany.low));
        QVERIFY(onFew.low <= onFew.probability && onFew.probability <= onFew.high);
        QCOMPARE(onMany.answered, 2000);
        // Subject four doubles the points: 45 of 50 right pass.
        const QList<Readiness::Cell> four{{309, 1, 50, 1000, 950}};
        QVERIFY(Readiness::estimate(four, 2, 90, 5).probability > 0.9);
        QVERIFY(Readiness::estimate(four, 1, 90, 5).probability < 0.1);
    }

    // Simulated learners who are not the estimate's model: each question has its own
    // difficulty, each learner an ability and a liking per chapter, and the chance of a right
    // answer is logistic in their difference. Abilities spread from learners who nearly never
    // pass to learners who nearly always do. A learner practises 30 to 530 answers, gets an
    // estimate, then sits simulated papers. Within each band of estimates (0-20%, ..., 80-100%),
    // the learners' mean pass rate must lie within 10 points of their mean estimate.
    void readinessIsCalibrated_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("paper"); // chapter/form/drawn
        QTest::newRow("subject one")
            << 1 << u"101/1/14 101/2/22 102/1/8 102/2/14 103/1/13 103/2/15 104/1/6 104/2/8"_qs;
        QTest::newRow("subject four")
            << 2 << u"307/1/4 307/2/6 308/1/4 308/2/6 309/1/5 309/2/8 310/2/5 310/3/4 311/3/8"_qs;
    }
    void readinessIsCalibrated()
    {
        QFETCH(int, points);
        QFETCH(QString, paper);
        constexpr double Tolerance = 0.10;
        constexpr int Learners = 800, Papers = 150, StockPerDrawn = 8;
        std::mt19937_64 rng(2026);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> uniform;

        struct Stock
        {
            Readiness::Cell cell;
            std::vector<double> difficulty;
        };
        std::vector<Stock> stock;
        for (const QString &c : paper.split(u' ')) {
            const QStringList f = c.split(u'/');
            Stock s{{f[0].toInt(), f[1].toInt(), f[2].toInt(), 0, 0}, {}};
            const double offset = 0.6 * normal(rng) + (s.cell.form == 3 ? 0.8 : 0.0);
            for (int i = 0; i < s.cell.drawn * StockPerDrawn; ++i)
                s.difficulty.push_back(offset + 1.1 * normal(rng));
            stock.push_back(std::move(s));
        }
        struct Band
        {
            double estimate = 0, passed = 0;
            int learners = 0;
        };
        Band bands[5];
        for (int l = 0; l < Learners; ++l) {
            const double ability = 1.5 + 4.0 * uniform(rng);
            std::vector<double> liking, chance;
            std::vector<std::vector<double>> p(stock.size());
            for (size_t c = 0; c < stock.size(); ++c) {
                const double like = 0.4 * normal(rng);
                for (double d : stock[c].difficulty)
                    p[c].push_back(1 / (1 + std::exp(-(ability + like - d))));
                liking.push_back(0.2 + uniform(rng)); // how much the learner practises the cell
            }
            // Practice: some questions answered more than once; the latest answer counts.
            const int answers = 30 + static_cast<int>(uniform(rng) * 500);
            QList<Readiness::Cell> cells;
            std::vector<std::map<int, bool>> latest(stock.size());
            std::discrete_distribution<size_t> pick(liking.begin(), liking.end());
            for (int a = 0; a < answers; ++a) {
                const size_t c = pick(rng);
                const int q = static_cast<int>(uniform(rng) * stock[c].difficulty.size());
                latest[c][q] = uniform(rng) < p[c][q];
            }
            for (size_t c = 0; c < stock.size(); ++c) {
                Readiness::Cell cell = stock[c].cell;
                cell.answered = static_cast<int>(latest[c].size());
                for (const auto &[q, right] : latest[c])
                    cell.right += right ? 1 : 0;
                cells << cell;
            }
            const double estimate = Readiness::estimate(cells, points, 90, rng(), 300).probability;
            // Papers: each cell's questions drawn without repeats, answered afresh.
            int passed = 0;
            for (int k = 0; k < Papers; ++k) {
                int right = 0;
                for (size_t c = 0; c < stock.size(); ++c) {
                    std::vector<int> order(p[c].size());
                    std::iota(order.begin(), order.end(), 0);
                    for (int i = 0; i < stock[c].cell.drawn; ++i) {
                        std::swap(order[i], order[i + rng() % (order.size() - i)]);
                        right += uniform(rng) < p[c][order[i]] ? 1 : 0;
                    }
                }
                passed += right * points >= 90 ? 1 : 0;
            }
            Band &b = bands[std::min(4, static_cast<int>(estimate * 5))];
            b.estimate += estimate;
            b.passed += double(passed) / Papers;
            ++b.learners;
        }
        int checked = 0;
        for (int i = 0; i < 5; ++i) {
            const Band &b = bands[i];
            if (b.learners < 20) continue;
            ++checked;
            const double est = b.estimate / b.learners, pass = b.passed / b.learners;
            qInfo("estimates %d-%d%%: %3d learners, mean estimate %.3f, pass rate %.3f", i * 20,
                  i * 20 + 20, b.learners, est, pass);
            QVERIFY2(
                std::abs(est - pass) <= Tolerance,
                qPrintable(
                    QStringLiteral("band %1: estimate %2, passed %3").arg(i).arg(est).arg(pass)));
        }
        QVERIFY(bands[3].learners >= 20); // the band around 70% is tested
        QVERIFY(checked >= 4);
    }

    void searchFindsWordsOfTheCurrentBank()
    {
        QVERIFY(FixtureBank::build(m_dir->path(), [this](FixtureBank::Files &f) {
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            qs.append(stem(1010101, 101, u"饮酒后驾驶机动车的，处暂扣驾驶证并处罚款。"_qs,
                           {u"正确"_qs, u"错误"_qs, u"罚款"_qs, u"警告"_qs}, u"酒驾要受处罚。"_qs));
            qs.append(stem(1010102, 101, u"醉酒驾驶属于酒驾中最严重的情形吗？"_qs,
                           {u"吊销驾驶证"_qs, u"警告"_qs, u"罚款"_qs, u"拘留"_qs},
                           u"依法追究刑事责任。"_qs));
            qs.append(stem(1010103, 101, u"高速公路上能否倒车？"_qs,
                           {u"能"_qs, u"不能"_qs, u"看情况"_qs, u"夜间可以"_qs},
                           u"Road safety: no reversing."_qs));
            qs.append(stem(2030101, 203, u"北京地区酒驾的规定是什么？"_qs,
                           {u"甲"_qs, u"乙"_qs, u"丙"_qs, u"丁"_qs}, u"地区规定。"_qs));
            f.questions[u"questions"_qs] = qs;
        }));
        auto ctx = open();
        QuestionSearch search(ctx->dmMain);
        auto ids = [&](const QString &words) {
            QList<int> r;
            for (const QuestionSearch::Hit &h : search.find(ctx->DriverInfo, words))
                r << h.subId;
            return r;
        };
        // A two-character word: the stem hit ranks above the explanation-only hit.
        QCOMPARE(ids(u"酒驾"_qs), (QList<int>{1010102, 1010101}));
        QCOMPARE(ids(u"吊销驾驶证"_qs), QList<int>{1010102});            // in an option
        QCOMPARE(ids(u"罚款  警告"_qs), (QList<int>{1010101, 1010102})); // every word must occur
        QCOMPARE(ids(u"倒车"_qs), QList<int>{1010103});
        QCOMPARE(ids(u"REVERSING"_qs), QList<int>{1010103}); // case does not matter
        QCOMPARE(ids(u"酒后倒车"_qs), QList<int>{});
        QCOMPARE(ids(u"  ，"_qs), QList<int>{});
        QCOMPARE(search.find(ctx->DriverInfo, u"倒车"_qs).first().snippet,
                 u"高速公路上能否倒车？"_qs);
        // The index follows the bank: region 3 adds its chapter.
        ctx->writeDriverInfo(u"SubAreaID"_qs, 3);
        QCOMPARE(ids(u"酒驾"_qs), (QList<int>{1010102, 2030101, 1010101}));
        // A hit opens in practice.
        QVERIFY(ctx->practice.OpenQuestionSet(
            QuestionSearch::condition(search.find(ctx->DriverInfo, u"倒车"_qs)), 1));
        QCOMPARE(ctx->practice.SubList.at(1).SubID, 1010103);
    }

    void recordsMoveToAFreshComputer()
    {
        auto ctx = open();
        at(0);
        answer(*ctx, u"随机练习"_qs, 1010002, u"对"_qs); // wrong: book and schedule
        answer(*ctx, u"随机练习"_qs, 1010004, u"D"_qs);
        ctx->practice.CurrentMode = QuestionSet::SequentialMode;
        QVERIFY(ctx->practice.OpenSequentialSet(false));
        ctx->practice.judge(u"对"_qs, false);
        Favourites::add(ctx->dmMain, 1010006);
        ctx->practice.CurrentMode = QuestionSet::MockExamMode;
        QVERIFY(ExamPaper::SaveGrade(*ctx, ctx->practice.CurrentMode, 95, u"30:00"_qs));
        ctx->settings().writeString(LearnerKeySection, u"110101200001011234"_qs, u"k-1"_qs);
        const QString file = m_dir->filePath(u"study.json"_qs);
        QString error;
        QVERIFY2(StudyTransfer::exportTo(*ctx, file, &error), qPrintable(error));
        QCOMPARE(QFile(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions{});

        QTemporaryDir other;
        QVERIFY(FixtureBank::build(other.path()));
        auto fresh = open(other.path());
        // Something there already: inspect says what would be replaced, and changes nothing.
        Favourites::add(fresh->dmMain, 1010001);
        fresh->settings().writeString(LearnerKeySection, u"110101200001011234"_qs, u"other"_qs);
        const std::optional<StudyTransfer::Plan> plan =
            StudyTransfer::inspect(*fresh, file, &error);
        QVERIFY2(plan, qPrintable(error));
        QCOMPARE(plan->incoming.answers, 3);
        QCOMPARE(plan->incoming.wrongBook, 1);
        QCOMPARE(plan->incoming.review, 1);
        QCOMPARE(plan->incoming.favourites, 1);
        QCOMPARE(plan->incoming.grades, 1);
        QCOMPARE(plan->incoming.exams, 1);
        QCOMPARE(plan->incoming.sequential, 6);
        QCOMPARE(plan->incoming.learnerKeys, 1);
        QCOMPARE(plan->replaced.favourites, 1);
        QCOMPARE(plan->replaced.learnerKeys, 1);
        QCOMPARE(plan->replaced.answers, 0);
        QCOMPARE(Favourites::ids(fresh->dmMain), QList<int>{1010001});

        QVERIFY2(StudyTransfer::apply(*fresh, *plan, &error), qPrintable(error));
        QCOMPARE(Favourites::ids(fresh->dmMain), QList<int>{1010006});
        QVERIFY(inBook(*fresh, 1010002));
        QCOMPARE(ReviewSchedule::dueDay(fresh->dmMain, 1010002), m_day0.addDays(1));
        QCOMPARE(fresh->settings().readString(LearnerKeySection, u"110101200001011234"_qs),
                 u"k-1"_qs);
        const StudyProgress::Progress a = StudyProgress::load(ctx->dmMain, ctx->DriverInfo);
        const StudyProgress::Progress b = StudyProgress::load(fresh->dmMain, fresh->DriverInfo);
        QCOMPARE(b.answers, a.answers);
        QCOMPARE(b.seen, a.seen);
        QCOMPARE(b.right, a.right);
        QCOMPARE(b.exams.size(), 1);
        QCOMPARE(b.exams.first().mark, 95);
        fresh->practice.CurrentMode = QuestionSet::SequentialMode;
        QVERIFY(fresh->practice.hasSavedSequentialAnswers());
        // Exporting the new computer gives the same record.
        const QString again = other.filePath(u"again.json"_qs);
        QVERIFY(StudyTransfer::exportTo(*fresh, again, &error));
        QJsonObject x = QJsonDocument::fromJson([&] {
                            QFile f(file);
                            f.open(QIODevice::ReadOnly);
                            return f.readAll();
                        }())
                            .object();
        QJsonObject y = QJsonDocument::fromJson([&] {
                            QFile f(again);
                            f.open(QIODevice::ReadOnly);
                            return f.readAll();
                        }())
                            .object();
        x.remove(u"exportedAt"_qs);
        y.remove(u"exportedAt"_qs);
        QCOMPARE(x, y);
    }

    void aBadFileChangesNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short") << u"cut"_qs << StudyTransfer::DamagedText;
        QTest::newRow("not a record") << u"format"_qs << StudyTransfer::DamagedText;
        QTest::newRow("a row of the wrong type") << u"type"_qs << StudyTransfer::DamagedText;
        QTest::newRow("a question the bank lacks") << u"question"_qs << StudyTransfer::DamagedText;
        QTest::newRow("another bank") << u"bank"_qs << StudyTransfer::OtherBankText;
        QTest::newRow("a newer version") << u"version"_qs << StudyTransfer::NewerText;
        QTest::newRow("missing") << u"missing"_qs << StudyTransfer::ReadFailedText;
    }
    void aBadFileChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        auto ctx = open();
        at(0);
        answer(*ctx, u"随机练习"_qs, 1010002, u"对"_qs);
        Favourites::add(ctx->dmMain, 1010003);
        const QString file = m_dir->filePath(u"study.json"_qs);
        QString error;
        QVERIFY(StudyTransfer::exportTo(*ctx, file, &error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        QJsonObject o = QJsonDocument::fromJson(bytes).object();
        if (damage == u"cut") {
            bytes.chop(bytes.size() / 3);
        } else {
            if (damage == u"format") o[u"format"_qs] = u"something else"_qs;
            if (damage == u"type" || damage == u"question") {
                QJsonArray rows = o[u"answers"_qs].toArray();
                QJsonObject row = rows.first().toObject();
                row[u"subId"_qs] = damage == u"type" ? QJsonValue(u"1010002"_qs) : QJsonValue(999);
                rows[0] = row;
                o[u"answers"_qs] = rows;
            }
            if (damage == u"bank") o[u"bank"_qs] = QJsonObject{{u"digest"_qs, u"00"_qs}};
            if (damage == u"version") o[u"version"_qs] = StudyTransfer::Version + 1;
            bytes = QJsonDocument(o).toJson();
        }
        const QString target = damage == u"missing" ? m_dir->filePath(u"none.json"_qs)
                                                    : m_dir->filePath(u"bad.json"_qs);
        if (damage != u"missing") {
            QFile out(target);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        Favourites::add(ctx->dmMain, 1010005); // after the export: would be lost by an import
        QVERIFY(!StudyTransfer::inspect(*ctx, target, &error));
        QCOMPARE(error, message.contains(u"%1") ? message.arg(target) : message);
        QCOMPARE(Favourites::ids(ctx->dmMain), (QList<int>{1010003, 1010005}));
        QVERIFY(inBook(*ctx, 1010002));
    }

    void aFailedImportRollsBack()
    {
        auto ctx = open();
        at(0);
        answer(*ctx, u"随机练习"_qs, 1010002, u"对"_qs);
        const QString file = m_dir->filePath(u"study.json"_qs);
        QString error;
        QVERIFY(StudyTransfer::exportTo(*ctx, file, &error));
        std::optional<StudyTransfer::Plan> plan = StudyTransfer::inspect(*ctx, file, &error);
        QVERIFY(plan);
        Favourites::add(ctx->dmMain, 1010005);
        // The favourites table refuses every insert half-way through the import.
        Query cmd;
        QVERIFY(ctx->dmMain.LocalQuery(
            cmd,
            u"CREATE TRIGGER NoFavourites BEFORE INSERT ON Favourite BEGIN SELECT RAISE(ABORT, 'no'); END"_qs,
            u"execute"_qs, false));
        QJsonArray favs{
            QJsonObject{{u"subId"_qs, 1010001}, {u"addedAt"_qs, u"2026-03-02 10:00:00"_qs}}};
        plan->record[u"favourites"_qs] = favs;
        QVERIFY(!StudyTransfer::apply(*ctx, *plan, &error));
        QCOMPARE(error, StudyTransfer::ApplyFailedText);
        QCOMPARE(Favourites::ids(ctx->dmMain), QList<int>{1010005});
        QVERIFY(inBook(*ctx, 1010002));
        QCOMPARE(StudyProgress::load(ctx->dmMain, ctx->DriverInfo).answers, 1);
    }
};

QTEST_GUILESS_MAIN(TestStudy)
#include "test_study.moc"
