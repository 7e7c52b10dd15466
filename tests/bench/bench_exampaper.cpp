// Exam paper benchmark: a generated bank of 20,000 questions with the shipped chapters and
// quotas; median time to generate a paper and to record a 100-question paper.
// Run from the build folder:  bin/bench_exampaper [--db FILE [--every-selection]]
// (--db: a copy of that database instead, for the learner's default bank: car, subject one;
// --every-selection: every class x subject x region of it, 60 recorded papers each, with
// the median per paper and the papers that came out short.)
#include "BankCompiler.h"
#include "BenchTiming.h"
#include "common/PracticeContext.h"
#include "core/MessageBox.h"
#include "exams/ExamPaper.h"
#include "exams/ExamRules.h"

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

bool makeBank(const QString &dir, int total)
{
    const QDir shipped(QStringLiteral(WENDRIL_SOURCE_DIR "/data/bank"));
    QDir(dir).mkpath(QStringLiteral("questions"));
    for (const char *f : {"chapters.json", "quotas.json", "lookups.json", "areas.json"})
        QFile::copy(shipped.filePath(QLatin1String(f)), QDir(dir).filePath(QLatin1String(f)));
    QFile cf(shipped.filePath(QStringLiteral("chapters.json")));
    cf.open(QIODevice::ReadOnly);
    const QJsonArray chapters = QJsonDocument::fromJson(cf.readAll())[u"chapters"_qs].toArray();
    QJsonArray qs;
    const int perChapter = total / static_cast<int>(chapters.size());
    for (const auto &c : chapters) {
        const int id = c[u"id"_qs].toInt();
        const bool multi = id >= 300 && id < 400;
        for (int n = 1; n <= perChapter; ++n) {
            const int kind = n % 20;
            const QString form = kind < 8                ? u"judge"_qs
                                 : (multi && kind >= 17) ? u"multi"_qs
                                                         : u"single"_qs;
            QJsonObject q{
                {u"id"_qs, id * 10000 + n},
                {u"chapter"_qs, id},
                {u"form"_qs, form},
                {u"stem"_qs, QStringLiteral("第%1章第%2题：驾驶机动车遇到这种情况应当怎样处理？")
                                 .arg(id)
                                 .arg(n)},
                {u"answer"_qs, form == u"judge"   ? u"对"_qs
                               : form == u"multi" ? u"ABD"_qs
                                                  : u"C"_qs},
                {u"explain"_qs, QStringLiteral("第%1题的分析，依据：安全驾驶常识。").arg(n)},
                {u"difficulty"_qs, 2},
                {u"topic"_qs, 1}};
            if (form != u"judge")
                q[u"options"_qs] =
                    QJsonArray{u"减速慢行"_qs, u"鸣喇叭催促"_qs, u"停车让行"_qs, u"加速通过"_qs};
            qs.append(q);
        }
    }
    QFile out(QDir(dir).filePath(QStringLiteral("questions/generated.json")));
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(QJsonObject{{u"questions"_qs, qs}}).toJson(QJsonDocument::Compact));
    return true;
}

// Every class x subject x region from a fresh rotation, 60 papers each, each recorded.
int everySelection(PracticeContext &ctx)
{
    QList<double> generate;
    int papers = 0, shortPapers = 0;
    Query cmd;
    QElapsedTimer t;
    for (int car = 1; car <= 3; ++car)
        for (const int subject : {1, 3})
            for (int area = 1; area <= 32; ++area) {
                ctx.dmMain.LocalQuery(cmd, u"DELETE FROM FinishedSub"_qs, u"execute"_qs, true);
                ctx.dmMain.LocalQuery(cmd,
                                      u"UPDATE ExamInfo SET JudgeCurCount = 0, OneCurCount = 0, "
                                      "MoreCurCount = 0"_qs,
                                      u"execute"_qs, true);
                ctx.writeDriverInfo(u"SubCarTypeID"_qs, car);
                ctx.writeDriverInfo(u"SubSubID"_qs, subject);
                ctx.writeDriverInfo(u"SubAreaID"_qs, area);
                const int size = examRules(subject).questions;
                for (int i = 0; i < 60; ++i) {
                    t.start();
                    ExamPaper::GeneratePaper(ctx, ctx.practice);
                    generate << t.nsecsElapsed() / 1e6;
                    ++papers;
                    shortPapers += ctx.practice.count() < size ? 1 : 0;
                    ExamPaper::RecordPaper(ctx, ctx.practice.SubList);
                }
            }
    std::printf("every selection (3 classes x 2 subjects x 32 regions, 60 recorded papers "
                "each): generate a paper: median %.2f ms over %d papers; %d papers short\n",
                median(generate), papers, shortPapers);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MessageBox::setRecording(true);
    QTemporaryDir source, install;
    const QStringList args = app.arguments();
    const qsizetype db = args.indexOf(u"--db"_qs);
    const QString installed = install.filePath(QStringLiteral("Wendrilbase.mdb"));
    if (db > 0 && db + 1 < args.size()) {
        if (!QFile::copy(args.at(db + 1), installed)) {
            std::fprintf(stderr, "%s cannot be read\n", qUtf8Printable(args.at(db + 1)));
            return 1;
        }
        QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner);
        std::printf("bank: %s\n", qUtf8Printable(args.at(db + 1)));
    } else {
        makeBank(source.path(), 20000);
        BankCompileOptions options;
        options.sourceDir = source.path();
        options.outFile = installed;
        options.minPapers = 1;
        const BankCompileResult built = compileBank(options);
        if (!built.ok) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(built.errors.join(u'\n')));
            return 1;
        }
        std::printf("bank: %s\n", qUtf8Printable(built.summary.last()));
    }
    PracticeContext ctx(install.path());
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    ctx.ReadDriverInfo();
    if (args.contains(u"--every-selection"_qs)) return everySelection(ctx);

    QList<double> generate, record;
    QElapsedTimer t;
    for (int i = 0; i < 41; ++i) {
        t.start();
        ExamPaper::GeneratePaper(ctx, ctx.practice);
        generate << t.nsecsElapsed() / 1e6;
        if (ctx.practice.count() != 100) {
            std::fprintf(stderr, "paper of %d questions\n", ctx.practice.count());
            return 1;
        }
        if (i % 2 == 0) {
            t.start();
            ExamPaper::RecordPaper(ctx, ctx.practice.SubList, [] { QCoreApplication::processEvents(); });
            record << t.nsecsElapsed() / 1e6;
        }
    }
    std::printf("generate a 100-question paper: median %.2f ms over %lld runs\n", median(generate),
                static_cast<long long>(generate.size()));
    std::printf("record a 100-question paper: median %.2f ms over %lld runs\n", median(record),
                static_cast<long long>(record.size()));
    return 0;
}
