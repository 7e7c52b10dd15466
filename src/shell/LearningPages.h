#pragma once

#include <QObject>

class FilterPage;
class ListPage;
class MaterialPage;
class TfrmMain;

// Puts the list page, the filter page and the material page into the main window and
// connects them: chapter practice and special practice (which open their sets through the
// practice page), and the driving class's section menu.
class LearningPages : public QObject
{
    Q_OBJECT
public:
    explicit LearningPages(TfrmMain &main);

    ListPage *listPage() const { return m_list; }
    FilterPage *filterPage() const { return m_filter; }
    MaterialPage *materialPage() const { return m_material; }

    // " 章节练习" after the mode was set: the chapters of the bank on the list page.
    void BuildChapterList();
    // " 强化练习": the filter groups refilled.
    void BuildFilterGroups();
    // The lists of a driving class section on the list page.
    void openSectionList(const QString &section);
    // The items of list N on the material page; false when it has none.
    bool openMaterialList(int listId);

private:
    void startChapter(int chapterId, const QString &section);
    void tb2aClick(const QString &caption);

    TfrmMain &m_main;
    ListPage *m_list = nullptr;
    FilterPage *m_filter = nullptr;
    MaterialPage *m_material = nullptr;
};
