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

namespace {

QString schemaText(bool postgres)
{
    QFile f(postgres ? QStringLiteral(":/hub/schema-pg.sql") : QStringLiteral(":/hub/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// A hash that no password matches, so an unknown login costs as much as a known one.
const QString &dummyHash()
{
    static const QString h = Password::hash(Password::newToken().toUtf8());
    return h;
}

} // namespace

QString HubStore::now()
{
    return QDateTime::currentDateTime().toString(TimeFormat);
}

bool HubStore::open(const QString &store, QString *error)
{
    const bool postgres = HubSql::isPostgreSQL(store);
    if (!postgres) {
        const QFileInfo info(store);
        if (!info.dir().exists() && !QDir().mkpath(info.absolutePath())) {
            if (error) *error = QStringLiteral("cannot create the folder of ") + store;
            return false;
        }
    }
    if (!m_sql.open(store, error)) return false;
    const QString schema = schemaText(postgres);
    bool ok = !schema.isEmpty();
    if (ok && postgres) {
        // Several servers may start at once on one database: one creates the tables.
        ok = m_sql.runScript(QStringLiteral("SELECT pg_advisory_lock(20112114)")) &&
             m_sql.runScript(schema);
        m_sql.runScript(QStringLiteral("SELECT pg_advisory_unlock(20112114)"));
    } else if (ok) {
        // In one write transaction, so that another process on the file cannot add grades
        // between the summary's triggers and its first filling.
        ok = m_sql.runScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                                            "PRAGMA foreign_keys=ON;")) &&
             m_sql.begin() && m_sql.runScript(schema) && m_sql.commit();
        if (!ok) m_sql.rollback();
    }
    if (!ok) {
        if (error) *error = schema.isEmpty() ? QStringLiteral("schema missing") : m_sql.lastError();
        return false;
    }
    return true;
}

bool HubStore::exec(const QString &sql, const QVariantList &params, qint64 *changed)
{
    return m_sql.exec(sql, params, changed);
}

bool HubStore::selectDBInfo(const QString &name, Query &out)
{
    return m_sql.run(out, QStringLiteral("SELECT InfoContent FROM DBInfo WHERE InfoName = ?"),
                     {name}, true);
}

bool HubStore::selectExeVersion(Query &out)
{
    return m_sql.run(out,
                     QStringLiteral("SELECT VersionText AS InfoContent FROM ExeVersion "
                                    "ORDER BY VersionID DESC LIMIT 1"),
                     {}, true);
}

bool HubStore::insertFeedback(const QString &empName, const QString &title, const QString &content)
{
    return exec(QStringLiteral("INSERT INTO Feedback (EmpName, Title, Content, FeedTime) "
                               "VALUES (?, ?, ?, ?)"),
                {empName, title, content, now()});
}

bool HubStore::selectSchools(Query &out)
{
    return m_sql.run(
        out,
        QStringLiteral("SELECT SchoolID, SchoolName, AreaID, CityName, Phone, Address, "
                       "MainURL, LogoName AS LogoImg FROM School ORDER BY SchoolID"),
        {}, true);
}

bool HubStore::selectSchoolLogo(const QString &schoolName, Query &out)
{
    return m_sql.run(out, QStringLiteral("SELECT LogoImg FROM School WHERE SchoolName = ?"),
                     {schoolName}, true);
}

bool HubStore::addOrUpdateEmp(const THubEmp &emp, const QString &schoolName)
{
    return exec(
        QStringLiteral(
            "INSERT INTO Emp (EmpID, EmpName, EmpSex, EmpMobile, EmpAge, EmpAddress, "
            "EmpPic, SchoolName, UpdateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT (EmpID) DO UPDATE SET EmpName = ?2, EmpSex = ?3, EmpMobile = ?4, "
            "EmpAge = ?5, EmpAddress = ?6, EmpPic = ?7, SchoolName = ?8, UpdateTime = ?9"),
        {emp.ID, emp.Name, emp.Sex, emp.Mobile, emp.Age, emp.Address, emp.Pic, schoolName, now()});
}

HubStore::GradeResult HubStore::insertGrade(qint32 schoolID, const THubGrade &g)
{
    qint64 changed = 0;
    if (!exec(
            QStringLiteral("INSERT INTO SchoolEmpGrade (SchoolID, EmpID, EmpName, "
                           "EmpSex, EmpMobile, EmpAge, EmpAddress, EmpPic, SubName, UseTime, "
                           "Mark, ReferDate, UploadTime) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
            {schoolID, g.Emp.ID, g.Emp.Name, g.Emp.Sex, g.Emp.Mobile, g.Emp.Age, g.Emp.Address,
             g.Emp.Pic, g.SubName, g.UseTime, g.Mark, g.ReferDate, now()},
            &changed))
        return GradeResult::Failed;
    return changed > 0 ? GradeResult::Stored : GradeResult::AlreadyStored;
}

QByteArray HubStore::logKey()
{
    if (!m_logKey.isEmpty()) return m_logKey;
    Query q;
    exec(QStringLiteral("INSERT INTO HubSecret (Name, Value) VALUES ('LogKey', ?) "
                        "ON CONFLICT (Name) DO NOTHING"),
         {Password::newSecret()});
    if (m_sql.run(q, QStringLiteral("SELECT Value FROM HubSecret WHERE Name = 'LogKey'"), {},
                  true) &&
        q.recordCount() > 0)
        m_logKey = q.value(0).toByteArray();
    return m_logKey;
}

QString HubStore::subjectDigest(const QString &text)
{
    return Password::keyedDigest(logKey(), text);
}

void HubStore::audit(const QString &event, qint32 schoolID, const QString &login,
                     const QString &address, const QString &subject, const QString &detail)
{
    exec(QStringLiteral("INSERT INTO AuditLog (LogTime, Event, SchoolID, Login, Address, Subject, "
                        "Detail) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {now(), event, schoolID > 0 ? QVariant(schoolID) : QVariant(), login, address,
          subject.isEmpty() ? QString() : subjectDigest(subject), detail});
}

HubStore::Try HubStore::checkPassword(const QString &userID, const QString &hash,
                                      const QByteArray &password, const QString &address,
                                      const TLoginPolicy &policy)
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 windowStart = nowMs - qint64(policy.windowSeconds) * 1000;
    const QString userKey = subjectDigest(userID);
    // Count and reserve in one write transaction, so parallel tries cannot all pass the count.
    if (!m_sql.begin("LoginTry")) return Try::Failed;
    Query q;
    const bool counted =
        exec(QStringLiteral("DELETE FROM LoginTry WHERE TryTime <= ?"), {windowStart}) &&
        m_sql.run(q,
                  QStringLiteral("SELECT (SELECT count(*) FROM LoginTry WHERE Address = ?1 AND "
                                 "UserKey = ?2 AND TryTime > ?3) AS ForLogin, "
                                 "(SELECT count(*) FROM LoginTry WHERE Address = ?1 AND "
                                 "TryTime > ?3) AS ForAddress"),
                  {address, userKey, windowStart}, true);
    if (!counted) {
        m_sql.rollback();
        return Try::Failed;
    }
    if (q.asInt(QStringLiteral("ForLogin")) >= policy.maxFailures ||
        q.asInt(QStringLiteral("ForAddress")) >= policy.maxAddressFailures) {
        m_sql.rollback();
        return Try::Throttled;
    }
    if (!exec(QStringLiteral("INSERT INTO LoginTry (Address, UserKey, TryTime) VALUES (?, ?, ?)"),
              {address, userKey, nowMs}) ||
        !m_sql.commit()) {
        m_sql.rollback();
        return Try::Failed;
    }
    if (!Password::verify(hash.isEmpty() ? dummyHash() : hash, password) || hash.isEmpty())
        return Try::Refused;
    exec(QStringLiteral("DELETE FROM LoginTry WHERE Address = ? AND UserKey = ?"),
         {address, userKey});
    return Try::Checked;
}

QString HubStore::openSession(qint32 schoolID, const QString &userID, const TLoginPolicy &policy)
{
    const qint64 nowS = QDateTime::currentSecsSinceEpoch();
    exec(QStringLiteral("DELETE FROM Session WHERE Expires <= ?"), {nowS});
    const QString token = Password::newToken();
    if (!exec(QStringLiteral("INSERT INTO Session (TokenHash, SchoolID, UserID, Expires) "
                             "VALUES (?, ?, ?, ?)"),
              {Password::tokenDigest(token), schoolID, userID,
               nowS + qint64(policy.sessionHours) * 3600}))
        return {};
    return token;
}

TLoginOutcome HubStore::login(const QString &userID, const QByteArray &password,
                              const QString &address, const TLoginPolicy &policy)
{
    TLoginOutcome outcome;
    Query q;
    if (!m_sql.run(q,
                   QStringLiteral("SELECT u.PasswordHash, u.SchoolID, s.SchoolName "
                                  "FROM SchoolUser u JOIN School s ON s.SchoolID = u.SchoolID "
                                  "WHERE u.UserID = ?"),
                   {userID}, true))
        return outcome;
    const bool known = q.recordCount() > 0;
    const qint32 school = known ? q.asInt(QStringLiteral("SchoolID")) : 0;
    // A login typed wrongly may be a password: unknown ones are logged by digest only.
    const QString shownLogin = known ? userID : u"#"_qs + subjectDigest(userID);
    switch (checkPassword(userID, known ? q.asText(QStringLiteral("PasswordHash")) : QString(),
                          password, address, policy)) {
    case Try::Checked:
        break;
    case Try::Refused:
        audit(u"login failed"_qs, school, shownLogin, address);
        return outcome;
    case Try::Throttled:
        outcome.throttled = true;
        audit(u"login throttled"_qs, school, shownLogin, address);
        return outcome;
    case Try::Failed:
        return outcome;
    }
    outcome.token = openSession(school, userID, policy);
    if (outcome.token.isEmpty()) return outcome;
    outcome.accepted = true;
    outcome.SchoolID = school;
    outcome.SchoolName = q.asText(QStringLiteral("SchoolName"));
    audit(u"login"_qs, school, userID, address);
    return outcome;
}

std::optional<TSession> HubStore::session(const QString &token)
{
    if (token.isEmpty()) return std::nullopt;
    Query q;
    if (!m_sql.run(q,
                   QStringLiteral("SELECT s.SchoolID, c.SchoolName, s.UserID FROM Session s "
                                  "JOIN School c ON c.SchoolID = s.SchoolID "
                                  "WHERE s.TokenHash = ? AND s.Expires > ?"),
                   {Password::tokenDigest(token), QDateTime::currentSecsSinceEpoch()}, true) ||
        q.recordCount() == 0)
        return std::nullopt;
    return TSession{q.asInt(QStringLiteral("SchoolID")), q.asText(QStringLiteral("SchoolName")),
                    q.asText(QStringLiteral("UserID"))};
}

bool HubStore::logout(const QString &token)
{
    return exec(QStringLiteral("DELETE FROM Session WHERE TokenHash = ?"),
                {Password::tokenDigest(token)});
}

HubStore::PasswordChange HubStore::changePassword(const TSession &session,
                                                  const QByteArray &current, const QString &newHash,
                                                  const QString &address,
                                                  const TLoginPolicy &policy, QString *token)
{
    Query q;
    if (!m_sql.run(q, QStringLiteral("SELECT PasswordHash FROM SchoolUser WHERE UserID = ?"),
                   {session.UserID}, true) ||
        q.recordCount() == 0)
        return PasswordChange::Failed;
    switch (checkPassword(session.UserID, q.asText(QStringLiteral("PasswordHash")), current,
                          address, policy)) {
    case Try::Checked:
        break;
    case Try::Refused:
        audit(u"password change refused"_qs, session.SchoolID, session.UserID, address);
        return PasswordChange::WrongPassword;
    case Try::Throttled:
        return PasswordChange::Throttled;
    case Try::Failed:
        return PasswordChange::Failed;
    }
    if (!m_sql.begin()) return PasswordChange::Failed;
    if (!exec(QStringLiteral("UPDATE SchoolUser SET PasswordHash = ? WHERE UserID = ?"),
              {newHash, session.UserID}) ||
        !exec(QStringLiteral("DELETE FROM Session WHERE UserID = ?"), {session.UserID}) ||
        !m_sql.commit()) {
        m_sql.rollback();
        return PasswordChange::Failed;
    }
    audit(u"password changed"_qs, session.SchoolID, session.UserID, address);
    *token = openSession(session.SchoolID, session.UserID, policy);
    return token->isEmpty() ? PasswordChange::Failed : PasswordChange::Changed;
}

HubStore::KeyCheck HubStore::checkLearnerKey(const QString &empID, const QString &key,
                                             QString *issued)
{
    Query q;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_sql.run(q, QStringLiteral("SELECT KeyHash FROM LearnerKey WHERE EmpID = ?"), {empID},
                       true))
            return KeyCheck::Failed;
        if (q.recordCount() > 0) {
            return !key.isEmpty() && q.value(0).toByteArray() == Password::tokenDigest(key)
                       ? KeyCheck::Accepted
                       : KeyCheck::Refused;
        }
        const QString fresh = Password::newToken();
        qint64 changed = 0;
        if (!exec(QStringLiteral("INSERT INTO LearnerKey (EmpID, KeyHash, IssueTime) "
                                 "VALUES (?, ?, ?) ON CONFLICT (EmpID) DO NOTHING"),
                  {empID, Password::tokenDigest(fresh), now()}, &changed))
            return KeyCheck::Failed;
        if (changed > 0) {
            *issued = fresh;
            return KeyCheck::Issued;
        }
        // Another call registered the number meanwhile: check against its key.
    }
    return KeyCheck::Failed;
}

bool HubStore::resetLearnerKey(const TSession &school, const QString &empID, bool *found)
{
    qint64 changed = 0;
    const bool ok = exec(
        QStringLiteral("DELETE FROM LearnerKey WHERE EmpID = ?1 AND ("
                       "EXISTS (SELECT 1 FROM Emp WHERE EmpID = ?1 AND SchoolName = ?2) OR "
                       "EXISTS (SELECT 1 FROM SchoolEmpGrade WHERE SchoolID = ?3 AND EmpID = ?1))"),
        {empID, school.SchoolName, school.SchoolID}, &changed);
    *found = changed > 0;
    return ok;
}

bool HubStore::removeLearner(const TSession &school, const QString &empID, bool *found)
{
    if (!m_sql.begin()) return false;
    qint64 grades = 0, profiles = 0, keys = 0;
    const bool ok =
        exec(QStringLiteral("DELETE FROM SchoolEmpGrade WHERE SchoolID = ? AND EmpID = ?"),
             {school.SchoolID, empID}, &grades) &&
        exec(QStringLiteral("DELETE FROM LearnerKey WHERE EmpID = ?1 AND EXISTS "
                            "(SELECT 1 FROM Emp WHERE EmpID = ?1 AND SchoolName = ?2)"),
             {empID, school.SchoolName}, &keys) &&
        exec(QStringLiteral("DELETE FROM Emp WHERE EmpID = ? AND SchoolName = ?"),
             {empID, school.SchoolName}, &profiles);
    if (!ok || !m_sql.commit()) {
        m_sql.rollback();
        return false;
    }
    *found = grades + profiles > 0;
    return true;
}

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

std::optional<qint32> HubStore::addSchool(const THubSchool &s)
{
    Query q;
    if (!m_sql.run(
            q,
            QStringLiteral("INSERT INTO School (SchoolName, AreaID, CityName, Phone, Address, "
                           "MainURL, LogoName, LogoImg) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                           "RETURNING SchoolID"),
            {s.SchoolName, s.AreaID, s.CityName, s.Phone, s.Address, s.MainURL, QString(),
             s.LogoImg.isEmpty() ? QVariant() : QVariant(s.LogoImg)},
            true) ||
        q.recordCount() == 0)
        return std::nullopt;
    const qint32 id = q.asInt(QStringLiteral("SchoolID"));
    // The trainer keeps a logo under this file name, so two schools never share one file.
    if (!s.LogoImg.isEmpty()) {
        QString suffix = QFileInfo(s.LogoName).suffix().toLower();
        static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
        if (!plain.match(suffix).hasMatch()) suffix = QStringLiteral("png");
        exec(QStringLiteral("UPDATE School SET LogoName = ? WHERE SchoolID = ?"),
             {QStringLiteral("School%1.%2").arg(id).arg(suffix), id});
    }
    return id;
}

std::optional<qint32> HubStore::schoolID(const QString &schoolName)
{
    Query q;
    if (!m_sql.run(q, QStringLiteral("SELECT SchoolID FROM School WHERE SchoolName = ?"),
                   {schoolName}, true) ||
        q.recordCount() == 0)
        return std::nullopt;
    return q.asInt(QStringLiteral("SchoolID"));
}

bool HubStore::setSchoolUser(const QString &userID, qint32 schoolID, const QString &passwordHash,
                             bool *created)
{
    Query q;
    if (!m_sql.run(q, QStringLiteral("SELECT 1 FROM SchoolUser WHERE UserID = ?"), {userID}, true))
        return false;
    if (created) *created = q.recordCount() == 0;
    // A new password ends the sessions opened with the old one.
    return exec(QStringLiteral("INSERT INTO SchoolUser (UserID, SchoolID, PasswordHash) "
                               "VALUES (?1, ?2, ?3) ON CONFLICT (UserID) DO UPDATE SET "
                               "SchoolID = ?2, PasswordHash = ?3"),
                {userID, schoolID, passwordHash}) &&
           exec(QStringLiteral("DELETE FROM Session WHERE UserID = ?"), {userID});
}

bool HubStore::setInfo(const QString &name, const QString &content)
{
    return exec(QStringLiteral("INSERT INTO DBInfo (InfoName, InfoContent) VALUES (?1, ?2) "
                               "ON CONFLICT (InfoName) DO UPDATE SET InfoContent = ?2"),
                {name, content});
}

bool HubStore::setVersion(const QString &text)
{
    return exec(QStringLiteral("INSERT INTO ExeVersion (VersionText, SetTime) VALUES (?, ?)"),
                {text, now()});
}

bool HubStore::auditLog(int limit, Query &out)
{
    return m_sql.run(out,
                     QStringLiteral("SELECT LogTime, Event, SchoolID, Login, Address, Subject, "
                                    "Detail FROM AuditLog ORDER BY LogID DESC LIMIT ?"),
                     {limit}, true);
}

bool HubStore::listSchools(Query &out)
{
    const QString logins = m_sql.postgres() ? QStringLiteral("string_agg(UserID, ' ')")
                                            : QStringLiteral("group_concat(UserID, ' ')");
    return m_sql.run(out,
                     QStringLiteral("SELECT s.SchoolID, s.SchoolName, s.AreaID, s.CityName, "
                                    "s.LogoName, length(s.LogoImg) AS LogoBytes, (SELECT ") +
                         logins +
                         QStringLiteral(" FROM SchoolUser u WHERE u.SchoolID = s.SchoolID) "
                                        "AS Logins FROM School s ORDER BY s.SchoolID"),
                     {}, true);
}
