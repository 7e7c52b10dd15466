#include "MaterialIndex.h"

#include "store/Query.h"
#include "core/TdmMain.h"

namespace MaterialIndex {

namespace {
const QString Open = QStringLiteral("open");
}

bool textSection(const QString &section)
{
    return section == u"交通法规" || section == u"考试指南";
}

std::optional<QList<MaterialLayout::TDirectoryList>> sectionLists(TdmMain &data,
                                                                  const QString &section)
{
    Query q;
    if (!data.LocalQuery(q,
                         QStringLiteral("SELECT DriveTeachID, DriveTeachSecondName FROM DriveTeach "
                                        "WHERE DriveTeachFirstName = ? ORDER BY DriveTeachID"),
                         Open, false, {section}))
        return std::nullopt;
    QList<MaterialLayout::TDirectoryList> entries;
    const bool numbered = textSection(section);
    for (int row = 1; !q.eof(); q.next(), ++row) {
        MaterialLayout::TDirectoryList e;
        e.Section = section;
        e.ID = q.value(0).toInt();
        e.Caption =
            numbered ? QString::number(row) + u'、' + q.value(1).toString() : q.value(1).toString();
        entries.append(e);
    }
    return entries;
}

std::optional<QList<TDriveTeachInfo>> materialList(TdmMain &data, int listId)
{
    // The combined lists are one range; any other list is the range of itself. Names are
    // text (TEXT column), so they order as text.
    const bool combined = MaterialLayout::combinedList(listId);
    Query q;
    if (!data.LocalQuery(
            q,
            QStringLiteral(
                "SELECT t.DriveTeachFirstName, l.TeachName, l.TeachCaption, l.TeachDesc, "
                "l.TeachType FROM DriveTeachList l JOIN DriveTeach t ON t.DriveTeachID = "
                "l.DriveTeachID WHERE l.DriveTeachID BETWEEN ? AND ? ORDER BY l.DriveTeachID, "
                "l.TeachName"),
            Open, false,
            {combined ? MaterialLayout::CombinedFirst : listId,
             combined ? MaterialLayout::CombinedLast : listId}))
        return std::nullopt;
    QList<TDriveTeachInfo> items;
    for (; !q.eof(); q.next())
        items.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), q.value(4).toString().toLower()});
    return items;
}

int firstPage(int listId)
{
    return MaterialLayout::combinedList(listId) ? listId - (MaterialLayout::CombinedFirst - 1) : 1;
}

} // namespace MaterialIndex
