#include "PracticeModes.h"

#include "Favourites.h"
#include "ReviewSchedule.h"

namespace PracticeModes {

Layout layoutFor(const QString &mode)
{
    Layout l;
    l.mockExam = mode == MockExam;
    l.setError = mode == Chapter || mode == Sequential || mode == Random || mode == Special ||
                 mode == SearchResults;
    // Today's review and the favourites are practised like the wrong-question book.
    l.mbSetError = mode == WrongBook || mode == ReviewSchedule::Mode || mode == Favourites::Mode;
    return l;
}

namespace {
QString carText(const QString &carTypeName)
{
    return u'【' + carTypeName + u'】';
}
QString withCount(const QString &text, int count)
{
    return text + QStringLiteral("（共计%1题）").arg(count);
}
} // namespace

QStringList pathTexts(const QString &carTypeName, const QString &mode, int count)
{
    return {carText(carTypeName), withCount(mode, count), QString()};
}

QStringList pathTexts(const QString &carTypeName, const QString &mode, const QString &title,
                      int count)
{
    return {carText(carTypeName), mode, withCount(title, count)};
}

} // namespace PracticeModes
