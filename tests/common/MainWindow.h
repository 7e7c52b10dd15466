#pragma once

#include "FixtureBank.h"
#include "core/AppContext.h"
#include "shell/TfrmMain.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// The real main window over the fixture bank in a temporary folder, shown offscreen with
// message boxes recorded. close() ends a run as the program does (window, then data
// module); start() begins the next run on the same folder.
class MainWindow
{
public:
    explicit MainWindow(const std::function<void(FixtureBank::Files &)> &change = {});
    ~MainWindow();

    bool built() const { return m_built; }
    QString settingsPath() const { return dir.filePath(AppContext::SettingsFileName); }
    // Starts a run: data module, main window shown (normal size 1020 x 760), the start-up
    // lookups answered (without a server the home page's "没有联网！", which is forgotten).
    void start();
    void close();

    template <class T> T *find(const QString &name) const
    {
        return w ? w->findChild<T *>(name) : nullptr;
    }
    // A left click in the middle of the named button; then the server calls it started have
    // answered (settle).
    void click(const QString &buttonName) const;
    // A click on the entry of the visible left menu with that caption; then settle.
    void clickMenu(const QString &caption) const;
    // Waits, with events running, until no server call of the window is under way and their
    // answers have been shown.
    void settle() const;
    QString text(const QString &labelName) const;
    QString currentPage() const;

    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TfrmMain> w;

private:
    bool m_built = false;
};
