#pragma once

#include "HubSql.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The learner's details as sent with a profile or a grade.
struct THubEmp
{
    QString ID;
    QString Name;
    QString Sex;
    QString Mobile;
    qint32 Age = 0;
    QString Address;
    QString Pic;
};

struct THubGrade
{
    THubEmp Emp;
    QString SchoolName;
    QString SubName;
    qint32 UseTime = 0;
    qint32 Mark = 0;
    QString ReferDate; // "yyyy-MM-dd HH:mm:ss"
};

struct THubSchool
{
    QString SchoolName;
    qint32 AreaID = 0;
    QString CityName;
    QString Phone;
    QString Address;
    QString MainURL;
    QString LogoName;   // the logo's original file name (its suffix is kept)
    QByteArray LogoImg; // empty: no logo
};

struct TLoginPolicy
{
    int windowSeconds = 60;
    int maxFailures = 5;         // per client address and login ID in the window
    int maxAddressFailures = 20; // per client address in the window
    int sessionHours = 24;
};

struct TLoginOutcome
{
    bool accepted = false;
    bool throttled = false; // refused without checking: too many recent failures
    qint32 SchoolID = 0;
    QString SchoolName;
    QString token;
};

// A learner's uploaded results in a period: details from the latest grade, and per subject
// the number of marks from 95 and from 90.
struct TSchoolGradeRow
{
    QString EmpID;
    QString EmpName;
    QString EmpSex;
    QString EmpMobile;
    qint64 EmpAge = 0;
    qint64 LastGrade = 0;
    int From95[2] = {0, 0}; // 科目一, 科目四
    int From90[2] = {0, 0};
};
Q_DECLARE_TYPEINFO(TSchoolGradeRow, Q_RELOCATABLE_TYPE);

struct TSession
{
    qint32 SchoolID = 0;
    QString SchoolName;
    QString UserID;
};

// One connection to the server's store (SQLite, or PostgreSQL by a connection string) and
// every statement run on it. Every value from outside is bound; no text is ever put into SQL.
// One store per thread.
class HubStore
{
public:
    static inline const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    static inline const QString Subject1 = QStringLiteral("科目一");
    static inline const QString Subject4 = QStringLiteral("科目四");

    // Opens the store, creating the SQLite file and the tables when missing.
    bool open(const QString &store, QString *error);
    // For a server's worker: opens the store on first use, and reopens a lost PostgreSQL
    // connection; while that fails, tries again only after a back-off that doubles from
    // 50 ms up to 1 s, or as soon as another worker reached it. False while it cannot.
    bool available(const QString &store);
    HubSql &sql() { return m_sql; }
    QString lastError() const { return m_sql.lastError(); }

    // The remote procedures. Query results land in out.
    bool selectDBInfo(const QString &name, Query &out);
    bool selectExeVersion(Query &out);
    bool insertFeedback(const QString &empName, const QString &title, const QString &content);
    bool selectSchools(Query &out);
    bool selectSchoolLogo(const QString &schoolName, Query &out);
    bool addOrUpdateEmp(const THubEmp &emp, const QString &schoolName);
    enum class GradeResult
    {
        Stored,
        AlreadyStored,
        Failed
    };
    // The school is grade.SchoolName, found by the caller.
    GradeResult insertGrade(qint32 schoolID, const THubGrade &grade);

    // The key of an identity number: the first call registers it and issues a key (issued),
    // later ones must bring it.
    enum class KeyCheck
    {
        Accepted,
        Issued,
        Refused,
        Failed
    };
    KeyCheck checkLearnerKey(const QString &empID, const QString &key, QString *issued);
    // Forgets the key of a learner of the school (profile or grades there); found tells.
    bool resetLearnerKey(const TSession &school, const QString &empID, bool *found);
    // Deletes the school's grades of the learner and, when the profile names the school, the
    // profile and the key. found tells whether anything was there.
    bool removeLearner(const TSession &school, const QString &empID, bool *found);

    // Checks a school login from a client address; tries are counted per address and login
    // and per address, atomically, before the check.
    TLoginOutcome login(const QString &userID, const QByteArray &password, const QString &address,
                        const TLoginPolicy &policy);
    std::optional<TSession> session(const QString &token);
    bool logout(const QString &token);
    enum class PasswordChange
    {
        Changed,
        WrongPassword,
        Throttled,
        Failed
    };
    // Checks the current password of the session's login, stores the new hash, ends every
    // session of that login and opens a new one for the caller (token).
    PasswordChange changePassword(const TSession &session, const QByteArray &current,
                                  const QString &newHash, const QString &address,
                                  const TLoginPolicy &policy, QString *token);
    // One line of the audit log; subject is an identity number, stored only as its digest.
    void audit(const QString &event, qint32 schoolID, const QString &login, const QString &address,
               const QString &subject = {}, const QString &detail = {});
    QString subjectDigest(const QString &text);
    // One row per learner (EmpID, EmpName) of the school with grades uploaded in the period,
    // newest upload first. Empty filters match all; others match a part (the ID without case).
    bool selectSchoolGrades(qint32 schoolID, const QString &idFilter, const QString &nameFilter,
                            const QString &from, const QString &to, QList<TSchoolGradeRow> &out);
    bool deleteSchoolGrades(qint32 schoolID, const QString &empID, const QString &empName,
                            const QString &from, const QString &to, qint64 *deleted = nullptr);

    // Administration.
    std::optional<qint32> addSchool(const THubSchool &school);
    std::optional<qint32> schoolID(const QString &schoolName);
    // Creates the login or gives it a new password; created tells which.
    bool setSchoolUser(const QString &userID, qint32 schoolID, const QString &passwordHash,
                       bool *created = nullptr);
    bool setInfo(const QString &name, const QString &content);
    bool setVersion(const QString &text);
    bool listSchools(Query &out);
    // The newest lines of the audit log first.
    bool auditLog(int limit, Query &out);

    static QString now();
    // The time grades are stamped with on upload: UTC, whatever the server's zone, so that a
    // school's period (turned into UTC bounds by the trainer) finds the newest uploads.
    static QString nowUtc();

private:
    // Stores from before upload times were UTC hold them in the server's local time: converted
    // once, in the transaction that opens the store (StoreChange keeps that it happened).
    bool convertUploadTimesOnce();

    enum class Try
    {
        Checked,
        Refused,
        Throttled,
        Failed
    };
    // Counts and checks one password try; on Checked the failures of the pair are cleared.
    Try checkPassword(const QString &userID, const QString &hash, const QByteArray &password,
                      const QString &address, const TLoginPolicy &policy);
    QString openSession(qint32 schoolID, const QString &userID, const TLoginPolicy &policy);
    QByteArray logKey();
    QByteArray m_logKey;
    bool m_opened = false;
    qint64 m_nextTry = 0; // on the monotonic clock, ms
    int m_backOffMs = 0;
    int m_reachedSeen = 0;
    bool exec(const QString &sql, const QVariantList &params, qint64 *changed = nullptr);
    HubSql m_sql;
};
