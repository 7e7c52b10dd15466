#include "HubStore.h"

#include "Password.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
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

} // namespace

QString HubStore::now()
{
    return QDateTime::currentDateTime().toString(TimeFormat);
}

QString HubStore::nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(TimeFormat);
}

bool HubStore::convertUploadTimesOnce()
{
    const QString mark = QStringLiteral("UploadTimeUTC");
    Query done;
    if (!m_sql.run(done, QStringLiteral("SELECT count(*) FROM StoreChange WHERE Name = ?"), {mark},
                   true))
        return false;
    done.first();
    if (done.value(0).toLongLong() > 0) return true;
    Query rows;
    if (!m_sql.run(rows, QStringLiteral("SELECT GradeID, UploadTime FROM SchoolEmpGrade"), {},
                   true))
        return false;
    // Row by row: two local times an hour apart may meet in UTC, and a time converted must not
    // be taken for one still to convert.
    for (rows.first(); !rows.eof(); rows.next()) {
        const QDateTime local = QDateTime::fromString(rows.value(1).toString(), TimeFormat);
        if (!local.isValid()) continue;
        if (!exec(QStringLiteral("UPDATE SchoolEmpGrade SET UploadTime = ? WHERE GradeID = ?"),
                  {local.toUTC().toString(TimeFormat), rows.value(0).toLongLong()}))
            return false;
    }
    return exec(QStringLiteral("INSERT INTO StoreChange (Name, DoneTime) VALUES (?, ?)"),
                {mark, nowUtc()});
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
    m_opened = false;
    if (!m_sql.open(store, error)) return false;
    const QString schema = schemaText(postgres);
    bool ok = !schema.isEmpty();
    if (ok && postgres) {
        // Several servers may start at once on one database: one creates the tables.
        ok = m_sql.runScript(QStringLiteral("SELECT pg_advisory_lock(20112114)")) &&
             m_sql.runScript(schema);
        if (ok) {
            ok = m_sql.begin() && convertUploadTimesOnce() && m_sql.commit();
            if (!ok) m_sql.rollback();
        }
        m_sql.runScript(QStringLiteral("SELECT pg_advisory_unlock(20112114)"));
    } else if (ok) {
        // In one write transaction, so that another process on the file cannot add grades
        // between the summary's triggers and its first filling.
        ok = m_sql.runScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                                            "PRAGMA foreign_keys=ON;")) &&
             m_sql.begin() && m_sql.runScript(schema) && convertUploadTimesOnce() &&
             m_sql.commit();
        if (!ok) m_sql.rollback();
    }
    if (!ok) {
        if (error) *error = schema.isEmpty() ? QStringLiteral("schema missing") : m_sql.lastError();
        return false;
    }
    m_opened = true;
    return true;
}

bool HubStore::available(const QString &store)
{
    if (m_opened && !m_sql.connectionLost()) return true;
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Raised by a worker that reached the store again: the others need not wait out theirs.
    static std::atomic<int> reached{0};
    const qint64 now = clock.elapsed();
    if (now < m_nextTry && m_reachedSeen == reached.load()) return false;
    QString error;
    if (m_opened ? m_sql.reopen(&error) : open(store, &error)) {
        if (m_backOffMs > 0) {
            ++reached;
            qWarning("wendrilhub: store reachable again");
        }
        m_backOffMs = 0;
        return true;
    }
    m_reachedSeen = reached.load();
    m_backOffMs = qBound(50, m_backOffMs * 2, 1000);
    m_nextTry = now + m_backOffMs;
    qWarning("wendrilhub: store unavailable: %s",
             qUtf8Printable(error.trimmed().section(u'\n', 0, 0)));
    return false;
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
             g.Emp.Pic, g.SubName, g.UseTime, g.Mark, g.ReferDate, nowUtc()},
            &changed))
        return GradeResult::Failed;
    return changed > 0 ? GradeResult::Stored : GradeResult::AlreadyStored;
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
