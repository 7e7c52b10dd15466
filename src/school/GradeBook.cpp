#include "GradeBook.h"

#include "core/DriverInfo.h"
#include "core/TdmMain.h"

namespace GradeBook {

std::optional<QList<Row>> load(TdmMain &dm, const TDriverInfo &learner)
{
    // Num counts every row of the table handed in at the same time or later: one sorted pass
    // over the table (the window's default frame takes in the rows of equal time).
    Query &q = dm.adoqMark;
    if (!dm.LocalQuery(
            q,
            QStringLiteral(
                "SELECT RowID, Num, SubName, EmpID, EmpName, Mark, "
                "' ' || (UseTime / 60) || '分' || ' ' || (UseTime % 60) || '秒' AS UseTime, "
                "ReferDate, CASE WHEN IsRefer THEN '是' ELSE '否' END AS IsRefer "
                "FROM (SELECT rowid AS RowID, EmpID, EmpName, SubName, UseTime, Mark, ReferDate, "
                "IsRefer, count(*) OVER (ORDER BY ReferDate DESC) AS Num FROM EmpGrade) "
                "WHERE EmpID = ? AND EmpName = ? ORDER BY ReferDate DESC, RowID DESC"),
            QStringLiteral("open"), true, {learner.ID, learner.Name}))
        return std::nullopt;
    QList<Row> rows;
    rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        Row r;
        r.RowID = q.value(0).toLongLong();
        r.Num = q.value(1).toLongLong();
        r.SubName = q.value(2).toString();
        r.EmpID = q.value(3).toString();
        r.EmpName = q.value(4).toString();
        r.Mark = q.value(5).toInt();
        r.UseTime = q.value(6).toString();
        r.ReferDate = q.value(7).toString();
        r.IsRefer = q.value(8).toString();
        rows.append(std::move(r));
    }
    q.first();
    return rows;
}

std::optional<Counts> counts(TdmMain &dm, const TDriverInfo &learner)
{
    Query q;
    if (!dm.LocalQuery(q,
                       QStringLiteral("SELECT "
                                      "count(CASE WHEN SubName = ?1 AND Mark >= 90 THEN 1 END), "
                                      "count(CASE WHEN SubName = ?1 AND Mark >= 95 THEN 1 END), "
                                      "count(CASE WHEN SubName <> ?1 AND Mark >= 90 THEN 1 END), "
                                      "count(CASE WHEN SubName <> ?1 AND Mark >= 95 THEN 1 END) "
                                      "FROM EmpGrade WHERE EmpID = ?2 AND EmpName = ?3"),
                       QStringLiteral("open"), false, {Subject1, learner.ID, learner.Name}) ||
        q.eof())
        return std::nullopt;
    return Counts{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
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
    {"Num", u"序号", 50},
    {"SubName", u"科目", 80},
    {"EmpID", u"证件号码", 160},
    {"EmpName", u"姓名", 80},
    {"Mark", u"分数", 60},
    {"UseTime", u"用时", 100},
    {"ReferDate", u"交卷时间", 160},
    {"IsRefer", u"是否上传", 80},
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
    return parent.isValid() ? 0 : 8;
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
        return r.UseTime;
    case 6:
        return r.ReferDate;
    case 7:
        return r.IsRefer;
    }
    return {};
}

QVariant GradeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 8) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf16(Columns[section].title);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}
