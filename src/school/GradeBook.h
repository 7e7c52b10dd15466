#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>

class TdmMain;
struct TDriverInfo;

// The learner's grade book: the rows of EmpGrade that belong to the current learner (same
// identity number and name), the counts that decide the exam application, and deleting one
// row. No widgets.
namespace GradeBook {

inline const QString Subject1 = QStringLiteral("科目一");
inline const QString Subject4 = QStringLiteral("科目四");
inline constexpr int Needed90 = 10;
inline constexpr int Needed95 = 5;

// One row as the grid shows it; RowID is the row's identity in EmpGrade.
struct Row
{
    qint64 RowID = 0;
    qint64 Num = 0; // rows of the whole table handed in at the same time or later
    QString SubName;
    QString EmpID;
    QString EmpName;
    int Mark = 0;
    int UseTime = 0; // seconds
    QString ReferDate;
    bool IsRefer = false;
};

// The one rule for a grade row's subject text, used by the counts and by the upload: only the
// two subjects the server knows, exactly as written, are counted and sent; any other text
// ("科目二", a variant spelling from an imported record file) is neither.
bool isExamSubject(const QString &subName);

// Results of 90 or more and of 95 or more of "科目一" and of "科目四" (isExamSubject).
struct Counts
{
    int over90Subject1 = 0;
    int over95Subject1 = 0;
    int over90Subject4 = 0;
    int over95Subject4 = 0;

    // Zero for a subject that isExamSubject refuses.
    int over90(const QString &subject) const
    {
        return subject == Subject1 ? over90Subject1 : subject == Subject4 ? over90Subject4 : 0;
    }
    int over95(const QString &subject) const
    {
        return subject == Subject1 ? over95Subject1 : subject == Subject4 ? over95Subject4 : 0;
    }
    // At least ten results of 90 or more, five of them 95 or more.
    bool qualifies(const QString &subject) const
    {
        return over90(subject) >= Needed90 && over95(subject) >= Needed95;
    }
};

// The learner's rows, newest first, with the running number computed in one pass. Empty
// optional when the query failed (reported with the data module's message).
std::optional<QList<Row>> load(TdmMain &dm, const TDriverInfo &learner);
// The four counts of the learner in one query; empty when it failed (not reported).
std::optional<Counts> counts(TdmMain &dm, const TDriverInfo &learner);
// "科目一90分以上成绩3次，95分以上成绩1次。"
QString applyText(const QString &subject, const Counts &counts);
// The use time as the grid shows it: " 2分 5秒".
QString useTimeText(int seconds);
// Deletes the row with that identity, and only it. False when the statement failed.
bool deleteRow(TdmMain &dm, qint64 rowId);

} // namespace GradeBook

// The grade rows behind the grid: columns 序号, 科目, 证件号码, 姓名, 分数, 用时, 交卷时间,
// 是否上传 (fields Num, SubName, EmpID, EmpName, Mark, UseTime, ReferDate, IsRefer).
class GradeListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        const char16_t *title;
        int width;
    };
    static const Column Columns[8];

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<GradeBook::Row> rows);
    const QList<GradeBook::Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<GradeBook::Row> m_rows;
};
