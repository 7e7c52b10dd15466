// Benchmark of the choice and material pages on the real main window offscreen: the filter
// page built (four counting queries and the groups) over a generated bank of 5,000 questions,
// and a page of the 12-slot sign grid filled from the packs. Medians over the runs.
// Run from the build folder:  bin/bench_learningpages [runs]
#include "BenchBank.h"
#include "BenchTiming.h"
#include "common/FixtureBank.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "media/MaterialPage.h"
#include "shell/LearningPages.h"
#include "shell/TfrmMain.h"
#include "ui/UiFonts.h"

#include <QApplication>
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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    QString errors;
    if (!FixtureBank::build(
            dir.path(), [](FixtureBank::Files &f) { replaceChapter101(f, Questions, true); },
            &errors) ||
        !FixtureBank::addCatalogue(dir.path(), &errors)) {
        std::fprintf(stderr, "bank: %s\n", qPrintable(errors));
        return 1;
    }
    AppContext ctx(dir.path());
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    {
        TfrmMain w(ctx);
        w.setWindowState(Qt::WindowNoState);
        w.resize(1020, 760);
        w.show();
        QApplication::processEvents();
        LearningPages *pages = w.learningPages();
        QList<double> filter, fill;
        for (int i = 0; i < runs; ++i) {
            filter << timed([&] { w.clickEntry(u"强化练习"_qs); });
        }
        pages->openMaterialList(1);
        MaterialPage *material = pages->materialPage();
        for (int i = 0; i < runs; ++i) {
            // Another page each time, so the slots really change; the packs reuse the files
            // they extracted, as in a session.
            fill << timed([&] { material->ShowPage(1 + i % 2); });
        }
        std::printf("bank: %d questions in one selection (a tenth surplus), %d runs\n", Questions,
                    runs);
        std::printf("filter page build (\"强化练习\" clicked):  median %.2f ms, max %.2f ms\n",
                    median(filter), *std::max_element(filter.begin(), filter.end()));
        std::printf("12-slot page fill (sign grid):           median %.2f ms, max %.2f ms\n",
                    median(fill), *std::max_element(fill.begin(), fill.end()));
        w.quitProgram();
    }
    ctx.dmMain.DataModuleDestroy();
    return 0;
}
