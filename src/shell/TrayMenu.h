#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QToolButton;
class QWidget;

// The tray icon and its menu `pmIcon`. Where the desktop has no tray, the same menu hangs
// from a small button in the main window's header, so no entry becomes unreachable.
class TrayMenu : public QObject
{
    Q_OBJECT
public:
    static inline const QString ToolTip = QStringLiteral("Tolvane2013 V9.25");

    // The header (for the menu button when there is no tray).
    explicit TrayMenu(QWidget *header, QObject *parent = nullptr);
    ~TrayMenu() override;

    QMenu *pmIcon() const { return m_menu; }
    QSystemTrayIcon *icon() const { return m_icon; }
    QToolButton *menuButton() const { return m_button; }
    QAction *item(const QString &name) const;
    // Removes the icon (the window's destruction).
    void remove();

Q_SIGNALS:
    // An item was chosen: its caption.
    void itemClicked(const QString &caption);
    // A left click or double click on the icon.
    void restoreWanted();

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QToolButton *m_button = nullptr;
};
