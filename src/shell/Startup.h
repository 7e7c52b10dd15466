#pragma once

#include <QString>

class QApplication;

namespace Startup {
// The program's life from the single-instance guard to the end of the event loop, for the
// data folder given (the executable's folder in the program). Returns the exit code.
int run(QApplication &app, const QString &folder);
} // namespace Startup
