#include "PathBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PathBar::PathBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbMainPath"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#pbMainPath { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
        "stop:1 #e3eefb); border: 1px solid #b7cde8; border-radius: 3px; }"
        "#pbMainPath QToolButton { border: none; padding: 1px 4px; color: #123f7a; }"
        "#pbMainPath QToolButton:hover { color: #d14b00; text-decoration: underline; }"
        "#pbMainPath QLabel { color: #6a85a8; }"));
    setFixedHeight(28);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(6, 0, 6, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch();
}

void PathBar::setPathTexts(const QStringList &texts)
{
    while (m_layout->count() > 1) {
        QLayoutItem *item = m_layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_entries.clear();
    for (const QString &text : texts) {
        if (text.isEmpty()) continue;
        if (!m_entries.isEmpty()) {
            auto *separator = new QLabel(QStringLiteral(">"), this);
            m_layout->insertWidget(m_layout->count() - 1, separator);
        }
        auto *entry = new QToolButton(this);
        entry->setObjectName(QStringLiteral("PathItem%1").arg(m_entries.size() + 1));
        entry->setText(text);
        entry->setCursor(Qt::PointingHandCursor);
        const int index = static_cast<int>(m_entries.size());
        connect(entry, &QToolButton::clicked, this, [this, index] { Q_EMIT entryClicked(index); });
        m_layout->insertWidget(m_layout->count() - 1, entry);
        m_entries << text;
    }
}
