// Start-up benchmark: process start to main window shown (offscreen), median of several
// runs, and peak memory. Run from the build folder:  bin/bench_startup [runs]
// Each run is a fresh process (bench_startup_window, which links what the program links)
// doing what the program does up to the first show of the main window. It is measured twice:
// with no server (the home page's lookup fails) and with a wendrilhub whose home page address
// points at a local page; then the time until the web view has loaded that page is measured.
// Then the time to the main window's first paint (on screen: with $DISPLAY set, e.g. under
// Xvfb, in real windows) without a school, with a school and the server up, and with a
// school and a server that never answers, each against bench_hello, a one-window Qt program.
#include "base/IniFile.h"
#include "common/HubFixture.h"
#include "common/PageServer.h"
#include "common/SilentServer.h"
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

// Runs a program of the build folder runs times; the first number of its first line each time.
QList<double> firstPaints(const QString &self, const QString &program, const QStringList &args,
                          int runs)
{
    QList<double> out;
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!x11) env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        p.setProcessEnvironment(env);
        p.start(QDir(QFileInfo(self).absolutePath()).filePath(program),
                x11 ? args + QStringList{u"x11"_qs} : args);
        p.waitForStarted();
        while (p.state() != QProcess::NotRunning)
            if (!p.waitForFinished(20)) QCoreApplication::processEvents();
        const QList<QByteArray> line = p.readAllStandardOutput().trimmed().split('\n').value(0).split(' ');
        if (line.size() != 2) {
            std::fprintf(stderr, "%s run %d failed\n", qPrintable(program), i);
            return {};
        }
        out << line[0].toDouble();
    }
    return out;
}

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// A folder with the database, and a learner of a school whose home page is the address.
bool schoolFolder(const QString &bin, const QTemporaryDir &dir, const QString &home)
{
    if (!QFile::copy(QDir(bin).filePath(TdmMain::DatabaseFileName),
                     dir.filePath(TdmMain::DatabaseFileName)))
        return false;
    IniFile ini(dir.filePath(u"Configure.ini"_qs));
    return ini.writeStrings(u"DriverInfo"_qs, {{u"Name"_qs, u"张三"_qs},
                                               {u"SchoolName"_qs, u"示范驾校"_qs},
                                               {u"SchoolURL"_qs, home}});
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

    // The first paint: the window on screen.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    std::printf("first paint of the main window (%s):\n", x11 ? "real windows on $DISPLAY" : "offscreen");
    QTemporaryDir upDir, silentDir, plainDir;
    SilentServer silent(hub.certificatePath(), hub.keyPath());
    if (!QFile::copy(QDir(bin).filePath(TdmMain::DatabaseFileName),
                     plainDir.filePath(TdmMain::DatabaseFileName)) ||
        !schoolFolder(bin, upDir, page.url()) || !schoolFolder(bin, silentDir, page.url()) ||
        !hub.writeInstall(upDir.path()) || !silent.usable() ||
        !hub.writeInstall(silentDir.path(), silent.port())) {
        std::fprintf(stderr, "the set-ups could not be made\n");
        return 1;
    }
    // Interleaved, so that a change of the machine's load meets every set-up alike.
    QList<double> hello, none, up, quiet;
    for (int i = 0; i < runs; ++i) {
        hello += firstPaints(self, u"bench_hello"_qs, {}, 1);
        none += firstPaints(self, u"bench_startup_window"_qs, {plainDir.path(), u"paint"_qs}, 1);
        up += firstPaints(self, u"bench_startup_window"_qs, {upDir.path(), u"paint"_qs}, 1);
        quiet += firstPaints(self, u"bench_startup_window"_qs, {silentDir.path(), u"paint"_qs}, 1);
    }
    if (hello.size() != runs || none.size() != runs || up.size() != runs || quiet.size() != runs)
        return 1;
    const double h = medianOf(hello), n = medianOf(none), u = medianOf(up), q = medianOf(quiet);
    std::printf("  one-window Qt program (bench_hello): median %.1f ms\n", h);
    std::printf("  no school: median %.1f ms (%.2fx the one-window program)\n", n, n / h);
    std::printf("  a school, the server up: median %.1f ms (%.2fx no school)\n", u, u / n);
    std::printf("  a school, the server silent: median %.1f ms (%.2fx no school)\n", q, q / n);
    std::printf("  silent server: %d connections during the runs\n", silent.connections());
    return 0;
}
