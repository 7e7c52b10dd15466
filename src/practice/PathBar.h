#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// The path above the question: one entry per non-empty path text, separated by ">".
class PathBar : public QWidget
{
    Q_OBJECT
public:
    explicit PathBar(QWidget *parent = nullptr);

    // Removes all entries, then adds one per non-empty text, in order.
    void setPathTexts(const QStringList &texts);
    QStringList entries() const { return m_entries; }

Q_SIGNALS:
    void entryClicked(int index);

private:
    QHBoxLayout *m_layout;
    QStringList m_entries;
};
