#include "BankSelection.h"

#include "core/TdmMain.h"

namespace BankSelection {

namespace {

const CarType CarTypes[] = {
    {1, QStringLiteral("小车类"), QStringLiteral("C1/C2/C3/C4/C5"), QStringLiteral("SelCar")},
    {2, QStringLiteral("货车类"), QStringLiteral("B2/A2"), QStringLiteral("SelTruck")},
    {3, QStringLiteral("客车类"), QStringLiteral("A1/A3/B1"), QStringLiteral("SelBus")},
};

const Subject Subjects[] = {
    {1, QStringLiteral("科目一"), QStringLiteral("道路交通安全法律、法规和相关知识")},
    {3, QStringLiteral("科目四"), QStringLiteral("安全文明驾驶常识考试内容")},
};

const char16_t *const Regions[RegionCount] = {
    u"全国通用", u"广东", u"北京", u"上海", u"重庆", u"天津", u"江苏",   u"浙江",
    u"四川",     u"安徽", u"山西", u"宁夏", u"山东", u"河北", u"黑龙江", u"内蒙古",
    u"辽宁",     u"吉林", u"福建", u"江西", u"河南", u"湖北", u"湖南",   u"海南",
    u"贵州",     u"云南", u"陕西", u"甘肃", u"青海", u"广西", u"新疆",   u"西藏"};

QString count(TdmMain &dm, const QString &chapters)
{
    Query q;
    if (!dm.LocalQuery(
            q, QStringLiteral("SELECT COUNT(*) FROM Sub WHERE ChapterID IN (") + chapters + u')',
            QStringLiteral("open"), false) ||
        q.eof())
        return QStringLiteral("0题");
    return QString::number(q.value(0).toLongLong()) + u'题';
}

} // namespace

const CarType &carType(int tag)
{
    return CarTypes[tag == 1 ? 0 : tag == 2 ? 1 : 2];
}

const Subject &subject(int tag)
{
    return Subjects[tag == 1 ? 0 : 1];
}

QString regionName(int tag)
{
    return tag >= 1 && tag <= RegionCount ? QString::fromUtf16(Regions[tag - 1]) : QString();
}

QStringList countBankSizes(TdmMain &dm, bool subjectOne)
{
    if (!subjectOne) {
        const QString all = count(dm, QStringLiteral("307, 308, 309, 310, 311, 312, 313"));
        return {all, all, all};
    }
    return {count(dm, QStringLiteral("101, 102, 103, 104")),
            count(dm, QStringLiteral("101, 102, 103, 104, 901")),
            count(dm, QStringLiteral("101, 102, 103, 104, 902"))};
}

} // namespace BankSelection
