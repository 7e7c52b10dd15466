#include "GradeBook.h"

#include "core/DriverInfo.h"
#include "core/TdmMain.h"

namespace GradeBook {

std::optional<QList<Row>> load(TdmMain &dm, const TDriverInfo &learner)
{
    // Num counts every row of the table handed in at the same time or later. One sorted pass
    // over the whole table gives it: the rows of other learners only bring their time.
    Query q;
    if (!dm.LocalQuery(q,
                       QStringLiteral("SELECT EmpID = ?1 AND EmpName = ?2 AS Mine, ReferDate, "
                                      "CASE WHEN EmpID = ?1 AND EmpName = ?2 THEN rowid END, "
                                      "CASE WHEN EmpID = ?1 AND EmpName = ?2 THEN SubName END, "
                                      "CASE WHEN EmpID = ?1 AND EmpName = ?2 THEN Mark END, "
                                      "CASE WHEN EmpID = ?1 AND EmpName = ?2 THEN UseTime END, "
                                      "CASE WHEN EmpID = ?1 AND EmpName = ?2 THEN IsRefer END "
                                      "FROM EmpGrade ORDER BY ReferDate DESC, rowid DESC"),
                       QStringLiteral("open"), true, {learner.ID, learner.Name}))
        return std::nullopt;
    QList<Row> rows;
    const int total = q.recordCount();
    rows.reserve(total);
    int groupEnd = 0; // the first row after the rows handed in at the current row's time
    for (int i = 0; i < total; ++i) {
        q.seek(i);
        if (i == groupEnd) {
            const QVariant when = q.value(1);
            for (groupEnd = i + 1; groupEnd < total; ++groupEnd) {
                q.seek(groupEnd);
                if (q.value(1) != when) break;
            }
            q.seek(i);
        }
        if (!q.value(0).toBool()) continue;
        Row r;
        r.Num = groupEnd;
        r.ReferDate = q.value(1).toString();
        r.RowID = q.value(2).toLongLong();
        r.SubName = q.value(3).toString();
        r.EmpID = learner.ID;
        r.EmpName = learner.Name;
        r.Mark = q.value(4).toInt();
        r.UseTime = q.value(5).toInt();
        r.IsRefer = q.value(6).toBool();
        rows.append(std::move(r));
    }
    return rows;
}

bool isExamSubject(const QString &subName)
{
    return subName == Subject1 || subName == Subject4;
}

std::optional<Counts> counts(TdmMain &dm, const TDriverInfo &learner)
{
    Query q;
    if (!dm.LocalQuery(q,
                       QStringLiteral("SELECT "
                                      "count(CASE WHEN SubName = ?1 AND Mark >= 90 THEN 1 END), "
                                      "count(CASE WHEN SubName = ?1 AND Mark >= 95 THEN 1 END), "
                                      "count(CASE WHEN SubName = ?4 AND Mark >= 90 THEN 1 END), "
                                      "count(CASE WHEN SubName = ?4 AND Mark >= 95 THEN 1 END) "
                                      "FROM EmpGrade WHERE EmpID = ?2 AND EmpName = ?3"),
                       QStringLiteral("open"), false,
                       {Subject1, learner.ID, learner.Name, Subject4}) ||
        q.eof())
        return std::nullopt;
    return Counts{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
}

QString useTimeText(int seconds)
{
    return u' ' + QString::number(seconds / 60) + QStringLiteral("分 ") +
           QString::number(seconds % 60) + u'秒';
}

QString applyText(const QString &subject, const Counts &c)
{
    return subject + QStringLiteral("90分以上成绩%1次，95分以上成绩%2次。")
                         .arg(c.over90(subject))
                         .arg(c.over95(subject));
}

bool deleteRow(TdmMain &dm, qint64 rowId)
{
    Query q;
    return dm.LocalQuery(q, QStringLiteral("DELETE FROM EmpGrade WHERE rowid = ?"),
                         QStringLiteral("execute"), false, {rowId});
}

} // namespace GradeBook

const GradeListModel::Column GradeListModel::Columns[8] = {
    {u"序号", 50}, {u"科目", 80},  {u"证件号码", 160}, {u"姓名", 80},
    {u"分数", 60}, {u"用时", 100}, {u"交卷时间", 160}, {u"是否上传", 80},
};

void GradeListModel::setRows(QList<GradeBook::Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int GradeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GradeListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(std::size(Columns));
}

QVariant GradeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    const GradeBook::Row &r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.Num;
    case 1:
        return r.SubName;
    case 2:
        return r.EmpID;
    case 3:
        return r.EmpName;
    case 4:
        return r.Mark;
    case 5:
        return GradeBook::useTimeText(r.UseTime);
    case 6:
        return r.ReferDate;
    case 7:
        return r.IsRefer ? QStringLiteral("是") : QStringLiteral("否");
    }
    return {};
}

QVariant GradeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(std::size(Columns)))
        return {};
    if (role == Qt::DisplayRole) return QString::fromUtf16(Columns[section].title);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}
