#pragma once

#include <QString>
#include <QStringList>

class TdmMain;

// The choices of the bank selection page and the bank sizes shown beside the classes.
namespace BankSelection {

struct CarType
{
    int tag;         // SubCarTypeID
    QString name;    // SubCarTypeName, the button caption
    QString desc;    // SubCarTypeDesc
    QString picture; // skin picture
};
const CarType &carType(int tag); // 1, 2, any other value 3
inline constexpr int CarTypeCount = 3;

struct Subject
{
    int tag; // SubSubID
    QString name;
    QString hint;
};
const Subject &subject(int tag); // 1, any other value 3

inline constexpr int RegionCount = 32;
inline constexpr int RegionsPerRow = 8;
// Names of the regions 1..32; empty outside.
QString regionName(int tag);

// "725题" texts of the three class labels. subjectOne follows the subject button on
// screen: the chapters of each class, or one count of chapters 307-313 for all three.
// A count that fails gives "0题".
QStringList countBankSizes(TdmMain &dm, bool subjectOne);

} // namespace BankSelection
