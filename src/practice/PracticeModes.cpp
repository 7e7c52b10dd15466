#include "PracticeModes.h"

namespace PracticeModes {

Layout layoutFor(const QString &mode)
{
    Layout l;
    l.mockExam = mode == MockExam;
    l.setError = mode == Chapter || mode == Sequential || mode == Random || mode == Special;
    l.mbSetError = mode == WrongBook;
    return l;
}

QStringList pathTexts(const QString &carTypeName, const QString &mode, int count)
{
    return {u'【' + carTypeName + u'】', mode + QStringLiteral("（共计%1题）").arg(count),
            QString()};
}

} // namespace PracticeModes
