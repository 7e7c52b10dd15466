#include "HubStore.h"

#include "Password.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <QDir>
#include <algorithm>
#include <functional>
#include <vector>

// The school's grade list: one reading for the summary, look-ups and scans, and deletion.

namespace {

QString columnText(sqlite3_stmt *stmt, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
}

void newestFirst(QList<TSchoolGradeRow> &rows)
{
    // Sorts positions, then moves each row once.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].LastGrade, i);
    std::sort(order.begin(), order.end(), std::greater<>());
    QList<TSchoolGradeRow> sorted;
    sorted.reserve(rows.size());
    for (const auto &[grade, at] : order)
        sorted.append(std::move(rows[at]));
    rows = std::move(sorted);
}

// The grade list's statements. ?1 school, ?2 and ?3 the period, ?4 and ?5 the filters, ?6 and
// ?7 the subjects. Learners whose uploads all lie inside the period are "inside"; those with
// uploads on both sides of an edge of it "straddle".
struct GradeListSql
{
    // The number of straddlers (SQLite: and the grades of the learners inside).
    QString count;
    // The inside learners' rows from the summary (a row of the list: ID, name, latest grade,
    // sex, mobile, age, the four counts), then their number of grades.
    QString inside;
    // The straddlers' rows, each summed from its grades in the period, found in the learner
    // index (SQLite: the straddlers' ID and name, for one look-up each in lookUp).
    QString straddlers;
    QString lookUp;
    // Every learner's rows summed from one scan over the grades of the period.
    QString scan;

    explicit GradeListSql(bool postgres)
    {
        const QString find = postgres ? u"strpos"_qs : u"instr"_qs;
        const QString filters = QStringLiteral("AND (?4 = '' OR %1(upper(s.EmpID), upper(?4)) > 0) "
                                               "AND (?5 = '' OR %1(s.EmpName, ?5) > 0) ")
                                    .arg(find);
        const QString sums = u"FROM SchoolEmpGradeSum s "_qs +
                             (postgres ? u""_qs : u"INDEXED BY SchoolEmpGradeSumBySpan "_qs);
        const QString overlap =
            u"WHERE s.SchoolID = ?1 AND s.LastUpload >= ?2 AND s.FirstUpload <= ?3 "_qs + filters;
        const QString isInside = u"s.FirstUpload >= ?2 AND s.LastUpload <= ?3"_qs;
        // SQLite counts on the covering index; PostgreSQL counts the grades while it reads
        // the inside learners (Grades ends their rows) and the straddlers on two ranges of
        // the summary's index, those from before the period and those going on after it.
        const QString before = u"WHERE s.SchoolID = ?1 AND s.LastUpload >= ?2 "
                               "AND s.FirstUpload < ?2 "_qs +
                               filters;
        const QString after = u"WHERE s.SchoolID = ?1 AND s.LastUpload > ?3 "
                              "AND s.FirstUpload >= ?2 AND s.FirstUpload <= ?3 "_qs +
                              filters;
        count = postgres ? u"SELECT (SELECT count(*) "_qs + sums + before +
                               u") + (SELECT count(*) "_qs + sums + after + u")"_qs
                         : u"SELECT count(*) FILTER (WHERE NOT ("_qs + isInside +
                               u")), coalesce(sum(s.Grades) FILTER (WHERE "_qs + isInside +
                               u"), 0) "_qs + sums + overlap;
        inside = u"SELECT s.EmpID, s.EmpName, s.LastGrade, s.EmpSex, s.EmpMobile, s.EmpAge, "
                 "s.Sub1From95, s.Sub1From90, s.Sub4From95, s.Sub4From90, s.Grades "_qs +
                 sums +
                 u"WHERE s.SchoolID = ?1 AND s.LastUpload >= ?2 AND s.LastUpload <= ?3 "
                 "AND s.FirstUpload >= ?2 "_qs +
                 filters;
        const QString counts = u"count(*) FILTER (WHERE g.SubName = ?6 AND g.Mark >= 95), "
                               "count(*) FILTER (WHERE g.SubName = ?6 AND g.Mark >= 90), "
                               "count(*) FILTER (WHERE g.SubName = ?7 AND g.Mark >= 95), "
                               "count(*) FILTER (WHERE g.SubName = ?7 AND g.Mark >= 90) "_qs;
        if (!postgres) {
            straddlers = u"SELECT s.EmpID, s.EmpName "_qs + sums + overlap + u"AND NOT ("_qs +
                         isInside + u")"_qs;
            // Bare columns come from the row of max(GradeID).
            lookUp = u"SELECT max(g.GradeID), g.EmpSex, g.EmpMobile, g.EmpAge, "_qs + counts +
                     u", count(*) FROM SchoolEmpGrade g INDEXED BY SchoolEmpGradeByLearner "
                     "WHERE g.SchoolID = ?1 AND g.EmpID = ?4 AND g.EmpName = ?5 "
                     "AND g.UploadTime >= ?2 AND g.UploadTime <= ?3"_qs;
            scan = u"SELECT GradeID, EmpID, EmpName, SubName, Mark, EmpSex, EmpMobile, EmpAge "
                   "FROM SchoolEmpGrade INDEXED BY SchoolEmpGradeByUpload "
                   "WHERE SchoolID = ?1 AND UploadTime >= ?2 AND UploadTime <= ?3 "
                   "AND (?4 = '' OR instr(upper(EmpID), upper(?4)) > 0) "
                   "AND (?5 = '' OR instr(EmpName, ?5) > 0)"_qs;
            return;
        }
        const QString latest = u"max(g.GradeID), (array_agg(g.EmpSex ORDER BY g.GradeID DESC))[1], "
                               "(array_agg(g.EmpMobile ORDER BY g.GradeID DESC))[1], "
                               "(array_agg(g.EmpAge ORDER BY g.GradeID DESC))[1], "_qs;
        // Those from before the period, then those that go on after it, each found on the
        // summary's index; LATERAL keeps the planner from scanning the period.
        straddlers = u"SELECT s.EmpID, s.EmpName, g.* FROM (SELECT s.SchoolID, s.EmpID, "
                     "s.EmpName "_qs +
                     sums + before + u"UNION ALL SELECT s.SchoolID, s.EmpID, s.EmpName "_qs + sums +
                     after + u") s CROSS JOIN LATERAL (SELECT "_qs + latest + counts +
                     u"FROM SchoolEmpGrade g WHERE g.SchoolID = s.SchoolID AND g.EmpID = s.EmpID "
                     "AND g.EmpName = s.EmpName AND g.UploadTime >= ?2 AND g.UploadTime <= ?3 "
                     "HAVING count(*) > 0) g"_qs;
        scan = u"SELECT g.EmpID, g.EmpName, "_qs + latest + counts +
               u"FROM SchoolEmpGrade g WHERE g.SchoolID = ?1 AND g.UploadTime >= ?2 "
               "AND g.UploadTime <= ?3 "
               "AND (?4 = '' OR strpos(upper(g.EmpID), upper(?4)) > 0) "
               "AND (?5 = '' OR strpos(g.EmpName, ?5) > 0) GROUP BY g.EmpID, g.EmpName"_qs;
    }
};

// A straddler costs a look-up in the learner index, about as much as reading this many grades
// in a scan over the period. So the list takes the inside learners from the summary and looks
// the straddlers up while the inside learners hold at least this many grades per straddler;
// otherwise (a short period among learners whose uploads span it) one scan over the period's
// grades is cheaper.
constexpr qint64 LookUpCost = 4;

// The columns of a list row from column at on: latest grade, sex, mobile, age, four counts.
void readListColumns(sqlite3_stmt *stmt, int at, TSchoolGradeRow &row)
{
    row.LastGrade = sqlite3_column_int64(stmt, at);
    row.EmpSex = columnText(stmt, at + 1);
    row.EmpMobile = columnText(stmt, at + 2);
    row.EmpAge = sqlite3_column_int64(stmt, at + 3);
    for (int s = 0; s < 2; ++s) {
        row.From95[s] = sqlite3_column_int(stmt, at + 4 + 2 * s);
        row.From90[s] = sqlite3_column_int(stmt, at + 5 + 2 * s);
    }
}

void appendListRow(const TextRow &r, QList<TSchoolGradeRow> &out)
{
    TSchoolGradeRow row;
    row.EmpID = r.text(0);
    row.EmpName = r.text(1);
    row.LastGrade = r.number(2);
    row.EmpSex = r.text(3);
    row.EmpMobile = r.text(4);
    row.EmpAge = r.number(5);
    for (int s = 0; s < 2; ++s) {
        row.From95[s] = int(r.number(6 + 2 * s));
        row.From90[s] = int(r.number(7 + 2 * s));
    }
    out.append(std::move(row));
}

// Sums grade rows per learner (ID and name): details of the latest grade, and per subject the
// marks from 95 and from 90. Rows may come in any order.
class GradeGroups
{
public:
    void add(QByteArrayView id, QByteArrayView name, qint64 grade, QByteArrayView subject, int mark,
             QByteArrayView sex, QByteArrayView mobile, qint64 age)
    {
        m_key.resize(0);
        m_key.append(id);
        m_key.append('\0');
        m_key.append(name);
        auto it = m_index.constFind(m_key);
        if (it == m_index.constEnd()) {
            const QByteArray copy(m_key.constData(), m_key.size());
            it = m_index.insert(copy, qsizetype(m_groups.size()));
            m_groups.emplace_back(copy, Group());
        }
        Group &g = m_groups[size_t(*it)].second;
        if (grade > g.last) {
            g.last = grade;
            g.sex = sex.toByteArray();
            g.mobile = mobile.toByteArray();
            g.age = age;
        }
        for (int s = 0; s < 2; ++s) {
            if (subject == m_subjects[s]) {
                g.from95[s] += mark >= 95;
                g.from90[s] += mark >= 90;
            }
        }
    }

    // In the order the learners came.
    QList<TSchoolGradeRow> rows() const
    {
        QList<TSchoolGradeRow> out;
        out.reserve(qsizetype(m_groups.size()));
        for (const auto &[key, g] : std::as_const(m_groups)) {
            const qsizetype cut = key.indexOf('\0');
            TSchoolGradeRow row;
            row.EmpID = QString::fromUtf8(key.left(cut));
            row.EmpName = QString::fromUtf8(key.mid(cut + 1));
            row.EmpSex = QString::fromUtf8(g.sex);
            row.EmpMobile = QString::fromUtf8(g.mobile);
            row.EmpAge = g.age;
            row.LastGrade = g.last;
            for (int s = 0; s < 2; ++s) {
                row.From95[s] = g.from95[s];
                row.From90[s] = g.from90[s];
            }
            out.append(std::move(row));
        }
        return out;
    }

private:
    struct Group
    {
        QByteArray sex, mobile;
        qint64 age = 0, last = -1;
        int from95[2] = {0, 0}, from90[2] = {0, 0};
    };
    const QByteArray m_subjects[2] = {HubStore::Subject1.toUtf8(), HubStore::Subject4.toUtf8()};
    QHash<QByteArray, qsizetype> m_index; // ID, NUL, name -> position in m_groups
    std::vector<std::pair<QByteArray, Group>> m_groups;
    QByteArray m_key; // reused for lookups; copied only for a new learner
};

QByteArrayView columnView(sqlite3_stmt *stmt, int i)
{
    return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                          sqlite3_column_bytes(stmt, i));
}

} // namespace

// Learners whose uploads all lie inside the period come from SchoolEmpGradeSum as they are;
// those that straddle an edge of it are summed from their grades inside the period, looked
// up one by one in the learner index. When the straddlers are many for the grades inside,
// every learner is summed from one scan over the period's grades instead. Newest latest
// grade first.
bool HubStore::selectSchoolGrades(qint32 schoolID, const QString &idFilter,
                                  const QString &nameFilter, const QString &from, const QString &to,
                                  QList<TSchoolGradeRow> &out)
{
    out.clear();
    const QVariantList params{schoolID, from, to, idFilter, nameFilter, Subject1, Subject4};
    if (m_sql.postgres()) {
        static const GradeListSql Sql(true);
        qint64 insideGrades = 0;
        Query count;
        if (!m_sql.eachTextRow(Sql.inside, params.mid(0, 5),
                               [&](const TextRow &r) {
                                   appendListRow(r, out);
                                   insideGrades += r.number(10);
                               }) ||
            !m_sql.run(count, Sql.count, params.mid(0, 5), true) || count.recordCount() != 1)
            return false;
        const qint64 straddlers = count.value(0).toLongLong();
        const auto append = [&out](const TextRow &r) { appendListRow(r, out); };
        if (insideGrades < LookUpCost * straddlers) {
            out.clear();
            if (!m_sql.eachTextRow(Sql.scan, params, append)) return false;
        } else if (straddlers > 0 && !m_sql.eachTextRow(Sql.straddlers, params, append)) {
            return false;
        }
        newestFirst(out);
        return true;
    }

    // SQLite straight from the statements: a long period has thousands of learners.
    static const GradeListSql Sql(false);
    Database &db = m_sql.sqlite();
    // The statement with the parameters it has bound; null when it could not be prepared or bound.
    const auto bound = [&params](const Database::Statement &s) {
        return s.bind(params) ? s.handle() : nullptr;
    };
    const Database::Statement countStatement(db, Sql.count);
    sqlite3_stmt *count = bound(countStatement);
    if (!count || sqlite3_step(count) != SQLITE_ROW) return false;
    const qint64 straddlers = sqlite3_column_int64(count, 0);
    const bool lookUp = sqlite3_column_int64(count, 1) >= LookUpCost * straddlers;
    int rc;
    if (!lookUp) {
        // The rows of every learner come from one covering index over the period and are
        // summed here, much cheaper than a sorted GROUP BY over a long period.
        const Database::Statement scanStatement(db, Sql.scan);
        sqlite3_stmt *scan = bound(scanStatement);
        if (!scan) return false;
        GradeGroups groups;
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            groups.add(columnView(scan, 1), columnView(scan, 2), sqlite3_column_int64(scan, 0),
                       columnView(scan, 3), sqlite3_column_int(scan, 4), columnView(scan, 5),
                       columnView(scan, 6), sqlite3_column_int64(scan, 7));
        }
        if (rc != SQLITE_DONE) return false;
        out = groups.rows();
        newestFirst(out);
        return true;
    }
    // A learner's ID and name from one statement, the values from another (or the same).
    const auto append = [&out](sqlite3_stmt *names, sqlite3_stmt *values, int firstValue) {
        TSchoolGradeRow row;
        row.EmpID = columnText(names, 0);
        row.EmpName = columnText(names, 1);
        readListColumns(values, firstValue, row);
        out.append(std::move(row));
    };
    const Database::Statement insideStatement(db, Sql.inside);
    sqlite3_stmt *inside = bound(insideStatement);
    if (!inside) return false;
    while ((rc = sqlite3_step(inside)) == SQLITE_ROW)
        append(inside, inside, 2);
    if (rc != SQLITE_DONE) return false;
    if (straddlers > 0) {
        const Database::Statement eachStatement(db, Sql.straddlers), oneStatement(db, Sql.lookUp);
        sqlite3_stmt *each = bound(eachStatement), *one = bound(oneStatement);
        if (!each || !one) return false;
        while ((rc = sqlite3_step(each)) == SQLITE_ROW) {
            sqlite3_reset(one);
            if (sqlite3_bind_value(one, 4, sqlite3_column_value(each, 0)) != SQLITE_OK ||
                sqlite3_bind_value(one, 5, sqlite3_column_value(each, 1)) != SQLITE_OK ||
                sqlite3_step(one) != SQLITE_ROW)
                return false;
            if (sqlite3_column_int(one, 8) == 0) continue; // none in the period
            append(each, one, 0);
        }
        if (rc != SQLITE_DONE) return false;
    }
    newestFirst(out);
    return true;
}

bool HubStore::deleteSchoolGrades(qint32 schoolID, const QString &empID, const QString &empName,
                                  const QString &from, const QString &to, qint64 *deleted)
{
    return exec(QStringLiteral("DELETE FROM SchoolEmpGrade WHERE SchoolID = ? AND EmpID = ? "
                               "AND EmpName = ? AND UploadTime >= ? AND UploadTime <= ?"),
                {schoolID, empID, empName, from, to}, deleted);
}
