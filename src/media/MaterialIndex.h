#pragma once

#include "MaterialLayout.h"

#include <QList>
#include <QString>

#include <optional>

class TdmMain;

// The driving class's material index: the lists of a section and the items of a list.
namespace MaterialIndex {

// One material item as the material page shows it.
struct TDriveTeachInfo
{
    QString DriveTeachFirstName; // the section; it chooses the pack
    QString TeachName;
    QString TeachCaption;
    QString TeachDesc;
    QString TeachType; // lower case
};

// The lists of a section as list-page entries; the lists of "交通法规" and "考试指南" are
// numbered ("1、..."). nullopt when the query failed.
std::optional<QList<MaterialLayout::TDirectoryList>> sectionLists(TdmMain &data,
                                                                  const QString &section);
// A section shows its lists as rows of text (else as thumbnails).
bool textSection(const QString &section);

// The items of list N by name (as text); lists 32 to 41 together, in list order. nullopt
// when the query failed.
std::optional<QList<TDriveTeachInfo>> materialList(TdmMain &data, int listId);

// The page a list opens at: for the combined lists, the page of list N in the sequence.
int firstPage(int listId);

} // namespace MaterialIndex
