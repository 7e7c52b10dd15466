// Practice benchmark over a generated bank of 5,000 questions in one selection, on the real
// main window offscreen. Medians of: loading the sequential set and showing question 1
// (fresh start and resume), judging one answer with the statistics, moving to the next
// question. Run from the build folder:  bin/bench_practice [runs] [--db FILE]
// (--db: a copy of that database instead, in the bank of the learner's defaults, car and
// subject one.)
#include "BenchBank.h"
#include "BenchTiming.h"
#include "common/FixtureBank.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "practice/PracticePage.h"
#include "shell/TfrmMain.h"
#include "ui/UiFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Questions = 5000;

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setFont(UiFonts::songti(14));
    MessageBox::setRecording(true);
    QStringList args = app.arguments().mid(1);
    QString db;
    if (const qsizetype i = args.indexOf(u"--db"_qs); i >= 0 && i + 1 < args.size()) {
        db = args.at(i + 1);
        args.remove(i, 2);
    }
    const int runs = !args.isEmpty() ? std::max(1, args.first().toInt()) : 11;

    QTemporaryDir dir;
    QString errors;
    const QString copy = dir.filePath(TdmMain::DatabaseFileName);
    if (!db.isEmpty()) {
        if (!QFile::copy(db, copy)) {
            std::fprintf(stderr, "%s cannot be read\n", qPrintable(db));
            return 1;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    } else if (!FixtureBank::build(
                   dir.path(),
                   [](FixtureBank::Files &f) { replaceChapter101(f, Questions, false); },
                   &errors)) {
        std::fprintf(stderr, "bank: %s\n", qPrintable(errors));
        return 1;
    }
    AppContext ctx(dir.path());
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    TfrmMain w(ctx);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1020, 760);
    w.show();
    QApplication::processEvents();
    PracticePage *page = w.practicePage();
    w.showPage(page);
    page->SetModeLayout(u"顺序练习"_qs);
    w.practice().CurrentMode = u"顺序练习"_qs;
    page->findChild<QCheckBox *>(u"cbToNextSub"_qs)->setChecked(false);
    if (qEnvironmentVariableIsSet("BENCH_NO_SOUND"))
        page->findChild<QCheckBox *>(u"cbSoundHint"_qs)->setChecked(false);
    auto *btnB = page->findChild<QPushButton *>(u"btnB"_qs);
    auto *btnNext = page->findChild<QPushButton *>(u"btnNext"_qs);

    QList<double> fresh, resume, judge, next, session;
    for (int r = 0; r < runs; ++r) {
        fresh << timed([&] { page->OpenSequentialSet(false); });
        if (db.isEmpty() ? w.practice().count() != Questions : w.practice().count() < 21) {
            std::fprintf(stderr, "loaded %d questions\n", w.practice().count());
            return 1;
        }
        for (int i = 0; i < 20; ++i) {
            judge << timed([&] { btnB->click(); });
            next << timed([&] { btnNext->click(); });
        }
        for (int i = 0; i < 20; ++i)
            session << timed([&] { w.practice().judge(u"对"_qs, false); });
        resume << timed([&] { page->OpenSequentialSet(true); });
    }
    std::printf("bank: %d questions in one selection; %d runs\n", w.practice().count(), runs);
    std::printf("sequential set, fresh start, question 1 shown: %8.2f ms (median)\n",
                median(fresh));
    std::printf("sequential set, resumed, question shown:       %8.2f ms (median)\n",
                median(resume));
    std::printf("one answer judged, statistics shown:           %8.3f ms (median of %lld)\n",
                median(judge), qlonglong(judge.size()));
    std::printf("  of which the answer stored and judged:       %8.3f ms (median of %lld)\n",
                median(session), qlonglong(session.size()));
    std::printf("next question shown:                           %8.3f ms (median of %lld)\n",
                median(next), qlonglong(next.size()));
    ctx.dmMain.DataModuleDestroy();
    return 0;
}
