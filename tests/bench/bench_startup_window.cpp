// The measured side of bench_startup: one start of the main window as the program makes it,
// in a process that links what the program links (the benchmark's server tools stay out).
//   bench_startup_window FOLDER plain|web|paint [x11]
// prints "ms peak-KiB" at the first show and, with web, again once the web view has loaded;
// with paint, once at the main window's first paint (the window on screen). Offscreen unless
// x11 is given (then on the display of $DISPLAY, e.g. Xvfb).
#include "ProcessClock.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "school/WebPane.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// Prints "ms peak-KiB" at the first paint of what it watches, then ends the run.
struct FirstPaint : QObject
{
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !done) {
            done = true;
            std::printf("%.1f %ld\n", sinceProcessStart(), peakKiB());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
    bool done = false;
};

// Prints "shown-ms peak-KiB" at the first show and, with web, "web-ms peak-KiB" once the
// web view has loaded its page; with paint, only at the first paint.
int child(int argc, char *argv[], const QString &folder, const QByteArray &mode, bool x11)
{
    if (!x11) qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool web = mode == "web";
    // The phases go to standard error ("phase ms"), the measurement to standard output.
    const double loaded = sinceProcessStart(); // the libraries are mapped and linked
    QApplication app(argc, argv);
    const double application = sinceProcessStart();
    MessageBox::setRecording(true);
    AppContext ctx(folder);
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    const double database = sinceProcessStart();
    TfrmMain w(ctx);
    const double window = sinceProcessStart();
    std::fprintf(stderr, "main %.1f\nQApplication %.1f\ndatabase %.1f\nwindow built %.1f\n",
                 loaded, application, database, window);
    auto *pane = w.findChild<WebPane *>(u"wbMainPage"_qs);
    QObject::connect(pane, &WebPane::loadFinished, &app, [&] {
        std::printf("%.1f %ld\n", sinceProcessStart(), peakKiB());
        app.quit();
    });
    FirstPaint paint;
    if (mode == "paint") {
        w.installEventFilter(&paint);
        w.showMaximized();
        QTimer::singleShot(60000, &app, [&] { app.exit(1); });
        return app.exec();
    }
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
    return child(argc, argv, QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]),
                 argc > 3 && qstrcmp(argv[3], "x11") == 0);
}
