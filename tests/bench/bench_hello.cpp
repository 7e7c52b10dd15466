// The yardstick of bench_startup: the smallest Qt program of the kind, one window with a
// Chinese label. Prints "ms peak-KiB" from process start to the window's first paint.
#include "ProcessClock.h"
#include <QApplication>
#include <QLabel>
#include <cstdio>
struct FirstPaint : QObject {
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) { std::printf("%.1f %ld\n", sinceProcessStart(), peakKiB()); std::fflush(stdout); QCoreApplication::quit(); }
        return false; } };
int main(int argc, char *argv[]) {
    QApplication app(argc, argv); QLabel label(QStringLiteral("机动车驾驶人科目一理论考试")); FirstPaint paint;
    label.installEventFilter(&paint); label.resize(400, 120); label.show(); return app.exec(); }
