// Study benchmark: a generated bank of 5,000 questions with the shipped chapters and quotas.
// Median time of the progress figures plus the readiness estimate over 20,000 stored answers,
// the time to build the search index on first use, and the median time of a search.
// Run from the build folder:  bin/bench_study
#include "BankCompiler.h"
#include "BenchTiming.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "study/QuestionSearch.h"
#include "study/Readiness.h"
#include "study/StudyProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const char *const Phrases[] = {
    "饮酒后驾驶机动车", "在高速公路上倒车", "遇到行人横过道路", "夜间会车时",   "雨天路面湿滑",
    "通过铁路道口",     "车辆发生故障",     "驾驶证被扣留",     "醉酒驾驶",     "超速行驶",
    "在隧道内",         "跟车距离过近",     "校车停靠时",       "雾天能见度低", "酒驾被查处",
    "交通信号灯变黄",   "车辆起步前",       "疲劳驾驶",         "山区道路下坡", "停车让行标志"};

QList<int> makeBank(const QString &dir, int total)
{
    const QDir shipped(QStringLiteral(WENDRIL_SOURCE_DIR "/data/bank"));
    QDir(dir).mkpath(QStringLiteral("questions"));
    for (const char *f : {"chapters.json", "quotas.json", "lookups.json", "areas.json"})
        QFile::copy(shipped.filePath(QLatin1String(f)), QDir(dir).filePath(QLatin1String(f)));
    QFile cf(shipped.filePath(QStringLiteral("chapters.json")));
    cf.open(QIODevice::ReadOnly);
    const QJsonArray chapters = QJsonDocument::fromJson(cf.readAll())[u"chapters"_qs].toArray();
    QJsonArray qs;
    QList<int> ids;
    // The car bank of subject one (chapters 101 to 104) holds the requested total; every other
    // chapter enough for its quotas.
    for (const auto &c : chapters) {
        const int id = c[u"id"_qs].toInt();
        const int perChapter = id >= 101 && id <= 104 ? total / 4 : 80;
        const bool multi = id >= 300 && id < 400;
        for (int n = 1; n <= perChapter; ++n) {
            const int kind = n % 20;
            const QString form = kind < 8                ? u"judge"_qs
                                 : (multi && kind >= 17) ? u"multi"_qs
                                                         : u"single"_qs;
            const QString a = QString::fromUtf8(Phrases[n % 20]),
                          b = QString::fromUtf8(Phrases[(n / 20 + id) % 20]);
            QJsonObject q{
                {u"id"_qs, id * 10000 + n},
                {u"chapter"_qs, id},
                {u"form"_qs, form},
                {u"stem"_qs, QStringLiteral("%1，%2，驾驶人应当怎样处理？（%3章第%4题）")
                                 .arg(a, b)
                                 .arg(id)
                                 .arg(n)},
                {u"answer"_qs, form == u"judge"   ? u"对"_qs
                               : form == u"multi" ? u"ABD"_qs
                                                  : u"C"_qs},
                {u"explain"_qs, QStringLiteral("%1时应当减速慢行，注意观察；%2。").arg(b, a)},
                {u"difficulty"_qs, 2},
                {u"topic"_qs, 1}};
            if (form != u"judge")
                q[u"options"_qs] =
                    QJsonArray{u"减速慢行"_qs, u"鸣喇叭催促"_qs, u"停车让行"_qs, u"加速通过"_qs};
            qs.append(q);
            ids << id * 10000 + n;
        }
    }
    QFile out(QDir(dir).filePath(QStringLiteral("questions/generated.json")));
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(QJsonObject{{u"questions"_qs, qs}}).toJson(QJsonDocument::Compact));
    return ids;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MessageBox::setRecording(true);
    Random::seed(1);
    QTemporaryDir source, install;
    const QList<int> ids = makeBank(source.path(), 5000);
    BankCompileOptions options;
    options.sourceDir = source.path();
    options.outFile = install.filePath(QStringLiteral("Wendrilbase.mdb"));
    options.minPapers = 1;
    const BankCompileResult built = compileBank(options);
    if (!built.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(built.errors.join(u'\n')));
        return 1;
    }
    AppContext ctx(install.path());
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    ctx.ReadDriverInfo();
    std::printf("bank: %s\n", qUtf8Printable(built.summary.last()));

    // 20,000 answers spread over the bank, in one transaction.
    Database &db = ctx.dmMain.adocLocal;
    db.transaction("BEGIN");
    Query cmd;
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    for (int i = 0; i < 20000; ++i) {
        const int subId =
            ids.at(static_cast<qsizetype>(Random::bounded(static_cast<quint32>(ids.size()))));
        ctx.dmMain.LocalQuery(
            cmd,
            QStringLiteral("INSERT INTO AnswerLog (SubID, SubjectID, Mode, IsRight, AnsweredAt, "
                           "Seconds) VALUES (?, ?, '随机练习', ?, ?, 20)"),
            u"execute"_qs, false,
            {subId, subId / 10000 >= 300 && subId / 10000 < 400 ? 3 : 1, Random::bounded(10) < 9,
             start.addSecs(i * 30).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
    db.transaction("COMMIT");

    QList<double> progress, readiness;
    QElapsedTimer t;
    Readiness::Estimate e;
    StudyProgress::Progress p;
    for (int i = 0; i < 21; ++i) {
        t.start();
        p = StudyProgress::load(ctx.dmMain, ctx.DriverInfo);
        progress << t.nsecsElapsed() / 1e6;
        t.start();
        e = Readiness::estimate(ctx);
        readiness << t.nsecsElapsed() / 1e6;
    }
    std::printf("20000 stored answers; progress of subject one (%d of its answers, %d chapters, %d "
                "of %d questions seen): median %.2f ms over %lld runs\n",
                p.answers, static_cast<int>(p.chapters.size()), p.seen, p.questions,
                median(progress), static_cast<long long>(progress.size()));
    std::printf(
        "readiness estimate (%d draws, %d questions per paper, rests on %d answered questions): "
        "%.1f%% [%.1f%%, %.1f%%], median %.2f ms over %lld runs\n",
        Readiness::DefaultDraws, e.questions, e.answered, 100 * e.probability, 100 * e.low,
        100 * e.high, median(readiness), static_cast<long long>(readiness.size()));
    QList<double> both;
    for (int i = 0; i < progress.size(); ++i)
        both << progress.at(i) + readiness.at(i);
    std::printf("progress + readiness together: median %.2f ms\n", median(both));

    // Search: every subject-one question of the car bank, region 1.
    QuestionSearch search(ctx.dmMain);
    t.start();
    const int first = static_cast<int>(search.find(ctx.DriverInfo, u"酒驾"_qs).size());
    std::printf("search index built on first use over %d questions (with the first search, %d "
                "hits): %.2f ms\n",
                search.indexedQuestions(), first, t.nsecsElapsed() / 1e6);
    for (const QString &words : {u"酒驾"_qs, u"车"_qs, u"驾驶证"_qs, u"高速公路 倒车"_qs,
                                 u"减速慢行"_qs, u"饮酒后驾驶机动车"_qs, u"不存在的词"_qs}) {
        QList<double> times;
        int hits = 0;
        for (int i = 0; i < 51; ++i) {
            t.start();
            hits = static_cast<int>(search.find(ctx.DriverInfo, words, 0).size());
            times << t.nsecsElapsed() / 1e6;
        }
        std::printf("search \"%s\": %d hits, median %.3f ms over %lld runs\n",
                    qUtf8Printable(words), hits, median(times),
                    static_cast<long long>(times.size()));
    }
    return 0;
}
