#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web view, loaded later from a library, shares the window's graphics context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return Startup::run(app, QCoreApplication::applicationDirPath());
}
