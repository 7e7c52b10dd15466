#include "Startup.h"

#include "AppIcon.h"
#include "ui/GuiMessageBox.h"
#include "TfrmMain.h"
#include "ui/UiFonts.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "core/SingleInstance.h"
#include "school/WebAddress.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QTranslator>

namespace Startup {

void configureApplication(QApplication &app)
{
    // The name only: a display name would be appended to every window title.
    app.setApplicationName(SingleInstance::GuardName);
    app.setFont(UiFonts::songti(14)); // dialogs and boxes in the window's CJK font
    app.setWindowIcon(AppIcon::icon());
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
    WebAddress::setOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    GuiMessageBox::install();
}

void listen(SingleInstance &guard, TfrmMain &window)
{
    QObject::connect(&guard, &SingleInstance::quitRequested, &window, &TfrmMain::quitProgram);
    QObject::connect(&guard, &SingleInstance::showRequested, &window, &TfrmMain::bringToFront);
}

int run(QApplication &app, const QString &folder)
{
    configureApplication(app);
    MessageBox::setupFromEnvironment();
    Random::seedFromSystem();

    SingleInstance guard;
    if (!guard.acquire()) {
        MessageBox::information(QStringLiteral("程序已在运行中！"));
        SingleInstance::sendShow(); // the running copy comes forward
        return 0;
    }

    AppContext context(folder);
    context.dmMain.DataModuleCreate();
    if (!context.dmMain.adocLocal.isOpen()) {
        MessageBox::error(QStringLiteral("本地连接失败，请检查文件是否丢失！"));
        return 1;
    }

    TfrmMain frmMain(context);
    listen(guard, frmMain);
    frmMain.showMaximized();
    const int code = app.exec();
    context.dmMain.DataModuleDestroy();
    return code;
}

} // namespace Startup
