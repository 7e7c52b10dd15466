#include "Startup.h"

#include "GuiMessageBox.h"
#include "TfrmMain.h"
#include "UiFonts.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "core/Random.h"
#include "core/SingleInstance.h"

#include <QApplication>

namespace Startup {

int run(QApplication &app, const QString &folder)
{
    app.setApplicationName(SingleInstance::GuardName);
    app.setApplicationDisplayName(SingleInstance::GuardName);
    app.setFont(UiFonts::songti(14)); // dialogs and boxes in the window's CJK font
    GuiMessageBox::install();
    MessageBox::setupFromEnvironment();
    Random::seedFromSystem();

    SingleInstance guard;
    if (!guard.acquire()) {
        MessageBox::information(QStringLiteral("程序已在运行中！"));
        return 0;
    }

    AppContext context(folder);
    context.dmMain.DataModuleCreate();
    if (!context.dmMain.adocLocal.isOpen()) {
        MessageBox::error(QStringLiteral("本地连接失败，请检查文件是否丢失！"));
        return 1;
    }

    TfrmMain frmMain(context);
    QObject::connect(&guard, &SingleInstance::quitRequested, &frmMain, &TfrmMain::quitProgram);
    frmMain.showMaximized();
    const int code = app.exec();
    context.dmMain.DataModuleDestroy();
    return code;
}

} // namespace Startup
