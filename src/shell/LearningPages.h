#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>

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

    // Null once another owner put its own page in their place.
    ListPage *listPage() const;
    FilterPage *filterPage() const;
    MaterialPage *materialPage() const;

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
    // Opens the set on the practice page under the path of mode and title.
    void openSet(const QString &mode, const QString &title, const QString &condition, int order,
                 const QVariantList &params);
    void tb2aClick(const QString &caption);

    // Pages are shown by name; a page another owner put in its place is no longer filled.
    void showPage(const char *name);

    TfrmMain &m_main;
    QPointer<ListPage> m_list;
    QPointer<FilterPage> m_filter;
    QPointer<MaterialPage> m_material;
};
