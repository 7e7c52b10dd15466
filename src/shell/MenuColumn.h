#pragma once

#include <QList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// One left menu page: a caption over a vertical bar of entries 156 × 40. The chosen entry
// is drawn highlighted, the others flat over the bar's gradient.
class MenuColumn : public QWidget
{
    Q_OBJECT
public:
    // pageName: the menu page (tsMenu1); barName: its tool bar (tbMenu1).
    MenuColumn(const QString &pageName, const QString &barName, const QString &caption,
               QWidget *parent = nullptr);

    QToolButton *addEntry(const QString &objectName, const QString &caption);
    QList<QToolButton *> entries() const { return m_entries; }
    // The entry with that caption, surrounding blanks ignored.
    QToolButton *entry(const QString &caption) const;
    // Draws every entry flat and the given one highlighted (none when null).
    void setSelected(QToolButton *entry);
    QToolButton *selected() const;

Q_SIGNALS:
    void entryClicked(QToolButton *entry);

private:
    QWidget *m_barWidget;
    QVBoxLayout *m_bar;
    QList<QToolButton *> m_entries;
};
