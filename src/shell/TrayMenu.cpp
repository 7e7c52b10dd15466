#include "TrayMenu.h"

#include "AppIcon.h"
#include "ui/UiFonts.h"

#include <QAction>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>

namespace {
const struct
{
    const char *name;
    const char16_t *caption;
} Items[] = {
    {"miShowMainForm", u"显示主窗体(&S)"},  {"miKeyBoardSet", u"键盘设置(&K)"},
    {"miOpinionFeedback", u"意见反馈(&O)"}, {"miSoftUpdate", u"软件更新(&U)"},
    {"miTogether", u"Tolvane网(&T)"},       {"miQuit", u"退出系统(&Q)"},
};
} // namespace

TrayMenu::TrayMenu(QWidget *header, QObject *parent) : QObject(parent), m_menu(new QMenu(header))
{
    m_menu->setObjectName(QStringLiteral("pmIcon"));
    m_menu->setFont(UiFonts::songti(14));
    m_menu->setMinimumWidth(170);
    for (const auto &i : Items) {
        if (QLatin1String(i.name) == u"miQuit") m_menu->addSeparator();
        QAction *a = m_menu->addAction(QString::fromUtf16(i.caption));
        a->setObjectName(QString::fromLatin1(i.name));
        connect(a, &QAction::triggered, this, [this, a] { Q_EMIT itemClicked(a->text()); });
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = new QSystemTrayIcon(AppIcon::icon(), this);
        m_icon->setToolTip(ToolTip);
        m_icon->setContextMenu(m_menu);
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        Q_EMIT restoreWanted();
                });
        m_icon->show();
        return;
    }
    m_button = new QToolButton(header);
    m_button->setObjectName(QStringLiteral("btnTrayMenu"));
    m_button->setToolTip(ToolTip);
    m_button->setIcon(AppIcon::icon());
    m_button->setIconSize(QSize(20, 20));
    m_button->setAutoRaise(true);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setMenu(m_menu);
    m_button->show();
    if (auto *header = m_button->parentWidget()) { // placed by the header, logo beside it
        QResizeEvent placed(header->size(), header->size());
        QCoreApplication::sendEvent(header, &placed);
    }
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 3px; }"
                                           "QToolButton:hover { background: rgba(255,255,255,60); }"
                                           "QToolButton::menu-indicator { image: none; }"));
}

TrayMenu::~TrayMenu()
{
    remove();
}

QAction *TrayMenu::item(const QString &name) const
{
    return m_menu->findChild<QAction *>(name);
}

void TrayMenu::remove()
{
    if (m_icon) m_icon->hide();
}
