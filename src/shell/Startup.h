#pragma once

#include <QString>

class QApplication;
class SingleInstance;
class TfrmMain;

namespace Startup {
// What the application needs before any window: names (no display name, so titles are
// exactly the windows' own), the font, Qt's own texts in Chinese, the icon, the browser
// opener and the message boxes.
void configureApplication(QApplication &app);
// Lets the guard's commands from another copy reach the window: "quit" asks as the window's
// quitProgram does, "show" brings it forward.
void listen(SingleInstance &guard, TfrmMain &window);
// The program's life from the single-instance guard to the end of the event loop, for the
// data folder given (the executable's folder in the program). Returns the exit code.
int run(QApplication &app, const QString &folder);
} // namespace Startup
