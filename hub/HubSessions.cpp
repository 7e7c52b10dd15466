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

// Sign-in, sessions, passwords, the audit log and the learners' keys.

namespace {

const QString &dummyHash()
{
    static const QString h = Password::hash(Password::newToken().toUtf8());
    return h;
}

} // namespace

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
