// Start-up benchmark: process start to main window shown (offscreen), median of several
// runs, and peak memory. Run from the build folder:  bin/bench_startup [runs]
// Each run is a fresh process (this program re-started in "child" mode) doing what the
// program does up to the first show of the main window.
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Milliseconds since this process was started by the kernel.
double sinceProcessStart()
{
    QFile stat(u"/proc/self/stat"_qs);
    stat.open(QIODevice::ReadOnly);
    const QByteArray s = stat.readAll();
    const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = f.value(19).toDouble(); // field 22: starttime
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

int child(int argc, char *argv[], const QString &folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setRecording(true);
    AppContext ctx(folder);
    if (!ctx.dmMain.DataModuleCreate())
        return 1;
    TfrmMain w(ctx);
    w.showMaximized();
    QTimer::singleShot(0, &app, [&] {
        struct rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("%.1f %ld\n", sinceProcessStart(), ru.ru_maxrss);
        app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString self = QString::fromLocal8Bit(argv[0]);
    const QString folder = QFileInfo(self).absolutePath();
    if (argc > 1 && qstrcmp(argv[1], "child") == 0)
        return child(argc, argv, folder);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QList<double> ms;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(self, {u"child"_qs});
        p.waitForFinished(60000);
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 2) {
            std::fprintf(stderr, "run %d failed\n", i);
            return 1;
        }
        ms << out[0].toDouble();
        peak = std::max(peak, out[1].toLong());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start to main window shown: median %.1f ms (min %.1f, max %.1f) over %d runs; "
                "peak memory %.1f MiB\n",
                ms[ms.size() / 2], ms.first(), ms.last(), runs, peak / 1024.0);
    return 0;
}
