#pragma once

#include "media/MaterialLayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class TdmMain;
struct TDriverInfo;

// Chapter practice and special (filtered) practice: the chapters of the bank with their
// counts, the four filter groups with theirs, and the titles of a started set. Counts are
// of the questions a set loads (surplus questions left out), so the number shown is the
// number loaded.
namespace ChapterPractice {

struct ChapterRow
{
    int id = 0;
    QString mark, name, desc;
    int count = 0;
};

// The caption of a chapter in the list, by subject and vehicle class for the regional chapter.
QString chapterCaption(const ChapterRow &row, int subjectId, int carTypeId);

// The chapters of the current bank as list entries; nullopt when the query failed.
std::optional<QList<MaterialLayout::TDirectoryList>> BuildChapterList(TdmMain &data,
                                                                      const TDriverInfo &driver);

// Text without its trailing "(n题)" or " (n题)".
QString withoutCount(const QString &caption);
// The path title of a chapter entry: the caption without its count, after the chapter number,
// at most 35 characters and "...".
QString chapterTitle(const QString &section);

// One filter item: what it shows and the condition (with its bound values) that selects it.
struct FilterItem
{
    QString caption;
    QString condition; // "and s.SubFormatID = ?" ...
    QVariantList params;
};

enum FilterGroup
{
    ByFormat,
    ByHardEasy,
    ByType,
    ByResult,
    FilterGroupCount
};

// The items of the four groups; a group whose query failed is nullopt.
struct FilterGroups
{
    std::optional<QList<FilterItem>> groups[FilterGroupCount];
};
FilterGroups BuildFilterGroups(TdmMain &data, const TDriverInfo &driver);

} // namespace ChapterPractice
