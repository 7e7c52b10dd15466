#include "MenuColumn.h"

#include "ui/UiFonts.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const Style = R"(
MenuColumn { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #dcebfb, stop:1 #c4dbf5); }
#MenuCaption { color: #ffffff; font-weight: bold; padding-left: 12px;
               background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3d8ad8, stop:1 #1f5fae);
               border-bottom: 1px solid #174a88; }
QToolButton { border: 1px solid transparent; border-radius: 4px; background: transparent;
              color: #123f7a; text-align: left; padding-left: 18px; }
QToolButton:hover { border-color: #8db6e6; background: rgba(255, 255, 255, 110); }
QToolButton[selected="true"] { border-color: #2a6fc0; color: #ffffff; font-weight: bold;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5aa2ea, stop:1 #2b6fc4); }
)";
} // namespace

MenuColumn::MenuColumn(const QString &pageName, const QString &barName, const QString &caption,
                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(pageName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, Style);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("MenuCaption"));
    title->setFixedHeight(34);
    title->setFont(UiFonts::songti(15, true));
    v->addWidget(title);
    m_barWidget = new QWidget(this);
    m_barWidget->setObjectName(barName);
    m_bar = new QVBoxLayout(m_barWidget);
    m_bar->setContentsMargins(2, 6, 2, 6);
    m_bar->setSpacing(2);
    v->addWidget(m_barWidget);
    v->addStretch(1);
}

QToolButton *MenuColumn::addEntry(const QString &objectName, const QString &caption)
{
    auto *b = new QToolButton(m_barWidget);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setFixedSize(156, 40);
    b->setFont(UiFonts::songti(15));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("selected", false);
    connect(b, &QToolButton::clicked, this, [this, b] { Q_EMIT entryClicked(b); });
    m_bar->addWidget(b);
    m_entries << b;
    return b;
}

QToolButton *MenuColumn::entry(const QString &caption) const
{
    for (QToolButton *b : m_entries)
        if (b->text().trimmed() == caption.trimmed()) return b;
    return nullptr;
}

void MenuColumn::setSelected(QToolButton *chosen)
{
    for (QToolButton *b : m_entries) {
        const bool on = b == chosen;
        if (b->property("selected").toBool() == on) continue;
        b->setProperty("selected", on);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

QToolButton *MenuColumn::selected() const
{
    for (QToolButton *b : m_entries)
        if (b->property("selected").toBool()) return b;
    return nullptr;
}
