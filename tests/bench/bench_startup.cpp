// Start-up benchmark: process start to main window shown (offscreen), median of several
// runs, and peak memory. Run from the build folder:  bin/bench_startup [runs]
// Each run is a fresh process (bench_startup_window, which links what the program links)
// doing what the program does up to the first show of the main window. It is measured twice:
// with no server (the home page's lookup fails) and with a wendrilhub whose home page address
// points at a local page; then the time until the web view has loaded that page is measured.
#include "common/HubFixture.h"
#include "common/PageServer.h"
#include "core/TdmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Runs
{
    QList<double> shown, web;
    long peakShown = 0, peakWeb = 0;
};

// Runs the children; the page server needs this process's event loop while they run.
bool measure(const QString &self, const QString &folder, bool web, int runs, Runs &out)
{
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(QDir(QFileInfo(self).absolutePath()).filePath(u"bench_startup_window"_qs),
                {folder, web ? u"web"_qs : u"plain"_qs});
        p.waitForStarted();
        while (p.state() != QProcess::NotRunning)
            if (!p.waitForFinished(20)) QCoreApplication::processEvents();
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        const QList<QByteArray> shown = lines.value(0).split(' ');
        const QList<QByteArray> loaded = lines.value(1).split(' ');
        if (shown.size() != 2 || (web && loaded.size() != 2)) {
            std::fprintf(stderr, "run %d failed\n", i);
            return false;
        }
        out.shown << shown[0].toDouble();
        out.peakShown = std::max(out.peakShown, shown[1].toLong());
        if (web) {
            out.web << loaded[0].toDouble();
            out.peakWeb = std::max(out.peakWeb, loaded[1].toLong());
        }
    }
    return true;
}

void report(const char *what, QList<double> ms, long peak)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms (min %.1f, max %.1f) over %lld runs; peak memory %.1f MiB\n",
                what, ms[ms.size() / 2], ms.first(), ms.last(), static_cast<long long>(ms.size()),
                peak / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    const QString self = QString::fromLocal8Bit(argv[0]);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    // A copy of the installed database in a folder of its own, so the server setting written
    // for the second measurement stays out of the installation.
    QTemporaryDir folder;
    const QString bin = QFileInfo(self).absolutePath();
    if (!QFile::copy(QDir(bin).filePath(TdmMain::DatabaseFileName),
                     folder.filePath(TdmMain::DatabaseFileName))) {
        std::fprintf(stderr, "no %s beside the program\n", qPrintable(TdmMain::DatabaseFileName));
        return 1;
    }
    Runs plain;
    if (!measure(self, folder.path(), false, runs, plain)) return 1;
    report("no server: start to main window shown", plain.shown, plain.peakShown);

    HubFixture hub;
    PageServer page("<html><body><h1>portal</h1></body></html>");
    hub.admin({u"set-url"_qs, u"WebSchoolURL"_qs, page.url()});
    if (!hub.start() || !hub.writeInstall(folder.path())) {
        std::fprintf(stderr, "wendrilhub did not start\n");
        return 1;
    }
    Runs web;
    if (!measure(self, folder.path(), true, runs, web)) return 1;
    report("with server: start to main window shown", web.shown, web.peakShown);
    report("with server: start to home page loaded in the web view", web.web, web.peakWeb);
    return 0;
}
