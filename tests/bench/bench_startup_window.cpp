// The measured side of bench_startup: one start of the main window as the program makes it,
// in a process that links what the program links (the benchmark's server tools stay out).
//   bench_startup_window FOLDER plain|web
// prints "ms peak-KiB" at the first show and, with web, again once the web view has loaded.
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "school/WebPane.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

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

long peakKiB()
{
    struct rusage ru
    {
    };
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Prints "shown-ms peak-KiB" at the first show and, with web, "web-ms peak-KiB" once the
// web view has loaded its page.
int child(int argc, char *argv[], const QString &folder, bool web)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setRecording(true);
    AppContext ctx(folder);
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    TfrmMain w(ctx);
    auto *pane = w.findChild<WebPane *>(u"wbMainPage"_qs);
    QObject::connect(pane, &WebPane::loadFinished, &app, [&] {
        std::printf("%.1f %ld\n", sinceProcessStart(), peakKiB());
        app.quit();
    });
    w.showMaximized();
    QTimer::singleShot(0, &app, [&] {
        std::printf("%.1f %ld\n", sinceProcessStart(), peakKiB());
        std::fflush(stdout);
        if (!web) app.quit();
    });
    QTimer::singleShot(60000, &app, [&] { app.exit(1); });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) return 2;
    return child(argc, argv, QString::fromLocal8Bit(argv[1]), qstrcmp(argv[2], "web") == 0);
}
