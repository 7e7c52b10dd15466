#include "ChapterPractice.h"

#include "QuestionSet.h"
#include "core/Codec.h"
#include "core/DriverInfo.h"
#include "store/Query.h"
#include "core/TdmMain.h"

#include <QMap>
#include <QRegularExpression>

namespace ChapterPractice {

namespace {
const QString Open = QStringLiteral("open");
const QString Regional = QStringLiteral("地区法规专题");
} // namespace

QString chapterCaption(const ChapterRow &row, int subjectId, int carTypeId)
{
    const QString count = u'(' + QString::number(row.count) + QStringLiteral("题)");
    if (!row.desc.contains(Regional)) return row.mark + u'.' + row.name + u'：' + row.desc + count;
    const QString number = subjectId != 1   ? QStringLiteral("8.第八章：")
                           : carTypeId == 1 ? QStringLiteral("5.第五章：")
                                            : QStringLiteral("6.第六章：");
    return number + row.desc + count;
}

std::optional<QList<MaterialLayout::TDirectoryList>> BuildChapterList(TdmMain &data,
                                                                      const TDriverInfo &driver)
{
    Query q;
    // The chapter table goes by the alias the bank condition names.
    const QString sql =
        QStringLiteral("SELECT s.ChapterID, s.ChapterMark, s.ChapterName, s.ChapterDesc, "
                       "(SELECT count(*) FROM Sub q WHERE q.ChapterID = s.ChapterID AND "
                       "q.IsSurplus = false) FROM Chapter s WHERE ") +
        QuestionSet::bankCondition(driver) + QStringLiteral(" ORDER BY s.ChapterID");
    if (!data.LocalQuery(q, sql, Open, false)) return std::nullopt;
    QList<MaterialLayout::TDirectoryList> entries;
    for (; !q.eof(); q.next()) {
        const ChapterRow row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toInt()};
        MaterialLayout::TDirectoryList e;
        e.Caption = chapterCaption(row, driver.SubSubID, driver.SubCarTypeID);
        e.Section = MaterialLayout::ChapterSection + e.Caption;
        e.ID = row.id;
        entries.append(e);
    }
    return entries;
}

QString withoutCount(const QString &caption)
{
    static const QRegularExpression count(QStringLiteral("\\s*[(（]\\d+题[)）]\\s*$"));
    QString text = caption;
    text.remove(count);
    return text;
}

QString chapterTitle(const QString &section)
{
    QString text = withoutCount(section);
    if (text.startsWith(MaterialLayout::ChapterSection))
        text = text.mid(MaterialLayout::ChapterSection.size());
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) text = text.mid(dot + 1);
    if (text.size() > 35) text = text.left(35) + QStringLiteral("...");
    return text;
}

FilterGroups BuildFilterGroups(TdmMain &data, const TDriverInfo &driver)
{
    FilterGroups out;
    struct Lookup
    {
        const char *table, *id, *name;
    };
    const Lookup lookups[] = {{"SubFormat", "SubFormatID", "SubFormatName"},
                              {"SubHardEasy", "SubHardEasyID", "SubHardEasyName"},
                              {"SubType", "SubTypeID", "SubTypeName"}};
    for (int g = ByFormat; g <= ByType; ++g) {
        const Lookup &l = lookups[g];
        Query q;
        const QString sql =
            QStringLiteral("SELECT t.%1, t.%2, (SELECT count(*) FROM Sub s WHERE s.%1 = t.%1 AND ")
                .arg(QLatin1String(l.id), QLatin1String(l.name)) +
            QuestionSet::practiceCondition(driver) +
            QStringLiteral(") FROM %1 t ORDER BY t.%2")
                .arg(QLatin1String(l.table), QLatin1String(l.id));
        if (!data.LocalQuery(q, sql, Open, false)) continue;
        QList<FilterItem> items;
        for (; !q.eof(); q.next())
            items.append({q.value(1).toString() + QStringLiteral(" (") + q.value(2).toString() +
                              QStringLiteral("题)"),
                          QStringLiteral(" and s.%1 = ?").arg(QLatin1String(l.id)),
                          {q.value(0).toInt()}});
        out.groups[g] = items;
    }
    // Judgement questions by the answer their stored code stands for; each item selects
    // exactly the codes that decode to its answer.
    Query q;
    if (data.LocalQuery(q,
                        QStringLiteral("SELECT s.SubAnswer, count(*) FROM Sub s WHERE "
                                       "s.SubFormatID = 1 AND ") +
                            QuestionSet::practiceCondition(driver) +
                            QStringLiteral(" GROUP BY s.SubAnswer"),
                        Open, false)) {
        QMap<QString, QVariantList> codes;
        QMap<QString, int> counts;
        for (; !q.eof(); q.next()) {
            const QString answer = Codec::CodeToStr(q.value(0).toString());
            codes[answer].append(q.value(0).toString());
            counts[answer] += q.value(1).toInt();
        }
        QList<FilterItem> items;
        const std::pair<QString, QString> kinds[] = {
            {QStringLiteral("错"), QStringLiteral("选错误的题")},
            {QStringLiteral("对"), QStringLiteral("选正确的题")}};
        for (const auto &[answer, caption] : kinds) {
            if (!counts.value(answer)) continue;
            const QVariantList bound = codes.value(answer);
            QStringList marks(bound.size(), QStringLiteral("?"));
            items.append({caption + QStringLiteral(" (") + QString::number(counts.value(answer)) +
                              QStringLiteral("题)"),
                          QStringLiteral(" and s.SubFormatID = 1 and s.SubAnswer IN (") +
                              marks.join(QStringLiteral(", ")) + u')',
                          bound});
        }
        out.groups[ByResult] = items;
    }
    return out;
}

} // namespace ChapterPractice
