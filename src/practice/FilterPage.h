#pragma once

#include "ChapterPractice.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QPushButton;

// The page "专项练习": four groups of filters with their counts (form, difficulty, topic
// type, true or false answer) and the two start buttons. At most one item is chosen across
// the groups. A start reports the chosen item and the order; the shell loads the set.
class FilterPage : public QWidget
{
    Q_OBJECT
public:
    explicit FilterPage(QWidget *parent = nullptr);

    // Refills the groups that were read; a group whose query failed keeps its items.
    void BuildFilterGroups(const ChapterPractice::FilterGroups &groups);
    // The chosen item, or null.
    const ChapterPractice::FilterItem *chosen() const;

Q_SIGNALS:
    // order 1: chapter order ("顺序练习"), 0: random ("随机练习").
    void startWanted(const ChapterPractice::FilterItem &item, int order);

private:
    void btnFilterOrderTestClick(QPushButton *button);

    QGroupBox *m_groups[ChapterPractice::FilterGroupCount] = {};
    QList<ChapterPractice::FilterItem> m_items[ChapterPractice::FilterGroupCount];
    QButtonGroup *m_choice = nullptr; // one choice over all four groups
    QPushButton *m_btnFilterOrderTest = nullptr;
    QPushButton *m_btnFilterRandTest = nullptr;
};
