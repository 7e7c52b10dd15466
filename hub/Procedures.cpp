#include "Procedures.h"

#include "Password.h"

#include <QDate>
#include <QTime>

#include <limits>

namespace Procedures {

namespace {

using CommandText::Param;

struct Args
{
    const QList<Param> &params;
    QString text(int i) const { return std::get<QString>(params[i]); }
    qint32 integer(int i) const { return static_cast<qint32>(std::get<qint64>(params[i])); }
};

struct Context
{
    HubStore &store;
    const TLoginPolicy &policy;
    const QString &session;
    const QString &address;
    const QString &learnerKey; // sent by the client
    QString issuedKey;         // issued by this call
};

using Handler = Wire::Reply (*)(Context &, const Args &);

struct Procedure
{
    const char *name;
    const char *signature;
    Handler handler;
    qsizetype requestLimit = DefaultRequestLimit;
    bool checksPassword = false;
};

Wire::Reply fromQuery(Query &q)
{
    Wire::Reply r;
    r.ok = true;
    r.columns = q.columns();
    r.rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        QVariantList row;
        row.reserve(r.columns.size());
        for (int c = 0; c < r.columns.size(); ++c)
            row.append(q.value(c));
        r.rows.append(std::move(row));
    }
    return r;
}

Wire::Reply done()
{
    Wire::Reply r;
    r.ok = true;
    return r;
}

Wire::Reply storeFailure()
{
    return Wire::Reply::failure(Wire::StoreFailure);
}

// A wall-clock text: checked as a date and a time, never against the server's own zone, in
// which it may fall into a daylight-saving gap.
bool isTime(const QString &text)
{
    return text.size() == 19 && text[10] == u' ' &&
           QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid() &&
           QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")).isValid();
}

// An identity number as stored: blanks around it trimmed, full-width digits and letters made
// plain; empty when it holds a character that shows nothing or looks like another (zero-width,
// control, a blank other than the plain one) and so could make a look-alike of a number.
QString identityNumber(const QString &text)
{
    QString out = text.trimmed();
    for (QChar &c : out) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) c = QChar(c.unicode() - 0xFEE0);
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return {};
        case QChar::Separator_Space: // a plain blank shows; others look like it
            if (c != u' ') return {};
            break;
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return {};
        default:
            break;
        }
    }
    return out;
}

Wire::Reply badIdentityNumber(const QString &text)
{
    return Wire::Reply::failure(text.trimmed().isEmpty()
                                    ? QStringLiteral("identity number missing")
                                    : QStringLiteral("identity number holds invisible characters"));
}

THubEmp empFrom(const Args &a, int first)
{
    // ID, Name, Sex, Mobile, Age, Address, Pic from position first on.
    THubEmp e;
    e.ID = a.text(first);
    e.Name = a.text(first + 1);
    e.Sex = a.text(first + 2);
    e.Mobile = a.text(first + 3);
    e.Age = a.integer(first + 4);
    e.Address = a.text(first + 5);
    e.Pic = a.text(first + 6);
    return e;
}

Wire::Reply selectDBInfo(Context &c, const Args &a)
{
    Query q;
    return c.store.selectDBInfo(a.text(0), q) ? fromQuery(q) : storeFailure();
}

Wire::Reply selectExeVersion(Context &c, const Args &)
{
    Query q;
    return c.store.selectExeVersion(q) ? fromQuery(q) : storeFailure();
}

Wire::Reply insertFeedback(Context &c, const Args &a)
{
    // 0 reserved, 1 learner name, 2 title, 3 content
    return c.store.insertFeedback(a.text(1), a.text(2), a.text(3)) ? done() : storeFailure();
}

Wire::Reply selectSchoolInfo(Context &c, const Args &)
{
    Query q;
    return c.store.selectSchools(q) ? fromQuery(q) : storeFailure();
}

Wire::Reply selectSchoolLogo(Context &c, const Args &a)
{
    Query q;
    return c.store.selectSchoolLogo(a.text(0), q) ? fromQuery(q) : storeFailure();
}

// A profile or grade of a registered identity number needs its key; the first one registers it.
std::optional<Wire::Reply> keyRefusal(Context &c, const QString &empID)
{
    switch (c.store.checkLearnerKey(empID, c.learnerKey, &c.issuedKey)) {
    case HubStore::KeyCheck::Accepted:
    case HubStore::KeyCheck::Issued:
        return std::nullopt;
    case HubStore::KeyCheck::Refused:
        return Wire::Reply::failure(Wire::LearnerKeyRefused);
    case HubStore::KeyCheck::Failed:
        break;
    }
    return storeFailure();
}

Wire::Reply withIssuedKey(Context &c, Wire::Reply reply)
{
    if (reply.ok) reply.learnerKey = c.issuedKey;
    return reply;
}

Wire::Reply addUpdateEmpInfo(Context &c, const Args &a)
{
    // 0 reserved, 1 Name, 2 ID, 3 Sex, 4 Mobile, 5 Age, 6 Address, 7 Pic, 8 school name
    THubEmp e;
    e.Name = a.text(1);
    e.ID = a.text(2);
    e.Sex = a.text(3);
    e.Mobile = a.text(4);
    e.Age = a.integer(5);
    e.Address = a.text(6);
    e.Pic = a.text(7);
    e.ID = identityNumber(e.ID);
    if (e.ID.isEmpty()) return badIdentityNumber(a.text(2));
    if (auto refusal = keyRefusal(c, e.ID)) return *refusal;
    return withIssuedKey(c, c.store.addOrUpdateEmp(e, a.text(8)) ? done() : storeFailure());
}

Wire::Reply insertSchoolEmpGrade(Context &c, const Args &a)
{
    // 0 reserved, 1 ID, 2 Name, 3 Sex, 4 Mobile, 5 Age, 6 Address, 7 Pic, 8 school name,
    // 9 subject, 10 time used, 11 mark, 12 hand-in time
    THubGrade g;
    g.Emp = empFrom(a, 1);
    g.SchoolName = a.text(8);
    g.SubName = a.text(9);
    g.UseTime = a.integer(10);
    g.Mark = a.integer(11);
    g.ReferDate = a.text(12);
    g.Emp.ID = identityNumber(g.Emp.ID);
    if (g.Emp.ID.isEmpty()) return badIdentityNumber(a.text(1));
    if (g.SubName != HubStore::Subject1 && g.SubName != HubStore::Subject4)
        return Wire::Reply::failure(QStringLiteral("unknown subject"));
    if (g.Mark < 0 || g.Mark > 100 || g.UseTime < 0)
        return Wire::Reply::failure(QStringLiteral("mark or time out of range"));
    if (!isTime(g.ReferDate))
        return Wire::Reply::failure(QStringLiteral("hand-in time not yyyy-mm-dd HH:MM:SS"));
    const auto school = c.store.schoolID(g.SchoolName);
    if (!school) return Wire::Reply::failure(Wire::UnknownSchool);
    if (auto refusal = keyRefusal(c, g.Emp.ID)) return *refusal;
    switch (c.store.insertGrade(*school, g)) {
    case HubStore::GradeResult::Stored:
    case HubStore::GradeResult::AlreadyStored:
        return withIssuedKey(c, done());
    case HubStore::GradeResult::Failed:
        break;
    }
    return storeFailure();
}

Wire::Reply selectSchoolUser(Context &c, const Args &a)
{
    const TLoginOutcome o = c.store.login(a.text(0), a.text(1).toUtf8(), c.address, c.policy);
    Wire::Reply r = done();
    r.columns = {QStringLiteral("Result"), QStringLiteral("SchoolID"),
                 QStringLiteral("SchoolName")};
    if (o.accepted) {
        r.rows.append({qint64(1), qint64(o.SchoolID), o.SchoolName});
        r.session = o.token;
    } else {
        r.rows.append({qint64(-1), QVariant(), QVariant()});
    }
    return r;
}

std::optional<TSession> signedIn(Context &c, Wire::Reply &refusal)
{
    auto s = c.store.session(c.session);
    if (!s) refusal = Wire::Reply::failure(QStringLiteral("not signed in"));
    return s;
}

bool periodOk(const Args &a, int first, Wire::Reply &refusal)
{
    if (isTime(a.text(first)) && isTime(a.text(first + 1))) return true;
    refusal = Wire::Reply::failure(QStringLiteral("period bounds not yyyy-mm-dd HH:MM:SS"));
    return false;
}

QString remark(qint64 from95, qint64 from90)
{
    return QString::number(from95) + u'/' + QString::number(from90);
}

Wire::Reply selectSchoolEmpGrade(Context &c, const Args &a)
{
    // 0 ID filter, 1 name filter, 2 first moment, 3 last moment, 4 (0), 5 school name
    Wire::Reply refusal;
    const auto session = signedIn(c, refusal);
    if (!session) return refusal;
    if (a.text(5) != session->SchoolName)
        return Wire::Reply::failure(QStringLiteral("school not signed in"));
    if (!periodOk(a, 2, refusal)) return refusal;
    QList<TSchoolGradeRow> rows;
    if (!c.store.selectSchoolGrades(session->SchoolID, a.text(0), a.text(1), a.text(2), a.text(3),
                                    rows))
        return storeFailure();
    Wire::Reply r = done();
    r.columns = {QStringLiteral("Num"),        QStringLiteral("EmpName"),
                 QStringLiteral("EmpID"),      QStringLiteral("EmpSex"),
                 QStringLiteral("EmpMobile"),  QStringLiteral("EmpAge"),
                 QStringLiteral("SubRemark1"), QStringLiteral("SubRemark4")};
    r.rows.reserve(rows.size());
    qint64 num = 0;
    for (const TSchoolGradeRow &row : std::as_const(rows)) {
        r.rows.append({++num, row.EmpName, row.EmpID, row.EmpSex, row.EmpMobile, row.EmpAge,
                       remark(row.From95[0], row.From90[0]), remark(row.From95[1], row.From90[1])});
    }
    return r;
}

Wire::Reply deleteSchoolEmpGrade(Context &c, const Args &a)
{
    // 0 ID, 1 name, 2 first moment, 3 last moment
    Wire::Reply refusal;
    const auto session = signedIn(c, refusal);
    if (!session) return refusal;
    if (!periodOk(a, 2, refusal)) return refusal;
    qint64 deleted = 0;
    if (!c.store.deleteSchoolGrades(session->SchoolID, a.text(0), a.text(1), a.text(2), a.text(3),
                                    &deleted))
        return storeFailure();
    c.store.audit(u"grades deleted"_qs, session->SchoolID, session->UserID, c.address, a.text(0),
                  QString::number(deleted));
    return done();
}

Wire::Reply noLearner()
{
    return Wire::Reply::failure(QStringLiteral("no such learner at this school"));
}

Wire::Reply resetEmpKey(Context &c, const Args &a)
{
    // 0 learner ID
    Wire::Reply refusal;
    const auto session = signedIn(c, refusal);
    if (!session) return refusal;
    const QString id = identityNumber(a.text(0));
    if (id.isEmpty()) return badIdentityNumber(a.text(0));
    bool found = false;
    if (!c.store.resetLearnerKey(*session, id, &found)) return storeFailure();
    if (!found) return noLearner();
    c.store.audit(u"learner key reset"_qs, session->SchoolID, session->UserID, c.address,
                  id);
    return done();
}

Wire::Reply deleteSchoolEmp(Context &c, const Args &a)
{
    // 0 learner ID
    Wire::Reply refusal;
    const auto session = signedIn(c, refusal);
    if (!session) return refusal;
    const QString id = identityNumber(a.text(0));
    if (id.isEmpty()) return badIdentityNumber(a.text(0));
    bool found = false;
    if (!c.store.removeLearner(*session, id, &found)) return storeFailure();
    if (!found) return noLearner();
    c.store.audit(u"learner removed"_qs, session->SchoolID, session->UserID, c.address, id);
    return done();
}

Wire::Reply logoutSchoolUser(Context &c, const Args &)
{
    const auto session = c.store.session(c.session);
    if (!session) return done();
    if (!c.store.logout(c.session)) return storeFailure();
    c.store.audit(u"logout"_qs, session->SchoolID, session->UserID, c.address);
    return done();
}

Wire::Reply updateSchoolUserPassword(Context &c, const Args &a)
{
    // 0 current password, 1 new password
    Wire::Reply refusal;
    const auto session = signedIn(c, refusal);
    if (!session) return refusal;
    if (a.text(1).size() < MinPasswordLength)
        return Wire::Reply::failure(
            QStringLiteral("the new password needs at least %1 characters").arg(MinPasswordLength));
    const QString hash = Password::hash(a.text(1).toUtf8());
    if (hash.isEmpty()) return storeFailure();
    QString token;
    switch (
        c.store.changePassword(*session, a.text(0).toUtf8(), hash, c.address, c.policy, &token)) {
    case HubStore::PasswordChange::Changed: {
        Wire::Reply r = done();
        r.session = token;
        return r;
    }
    case HubStore::PasswordChange::WrongPassword:
        return Wire::Reply::failure(QStringLiteral("current password wrong"));
    case HubStore::PasswordChange::Throttled:
        return Wire::Reply::failure(QStringLiteral("too many failed tries, try again later"));
    case HubStore::PasswordChange::Failed:
        break;
    }
    return storeFailure();
}

constexpr Procedure Table[] = {
    {"proc_Select_DBInfo", "Q", selectDBInfo},
    {"proc_Select_ExeVersion", "", selectExeVersion},
    {"proc_Insert_Feedback", "QQQQ", insertFeedback},
    {"proc_Select_SchoolInfo", "", selectSchoolInfo},
    {"proc_Add_Update_EmpInfo", "QQQQQNQQQ", addUpdateEmpInfo},
    {"proc_Select_SchoolInfo_LogoImg", "Q", selectSchoolLogo},
    {"proc_Insert_SchoolEmpGrade", "QQQQQNQQQQNNQ", insertSchoolEmpGrade},
    {"proc_Select_SchoolUser", "QQ", selectSchoolUser, DefaultRequestLimit, true},
    {"proc_Select_SchoolEmpGrade", "QQQQNQ", selectSchoolEmpGrade},
    {"proc_Delete_SchoolEmpGrade", "QQQQ", deleteSchoolEmpGrade},
    {"proc_Reset_EmpKey", "Q", resetEmpKey},
    {"proc_Delete_SchoolEmp", "Q", deleteSchoolEmp},
    {"proc_Logout_SchoolUser", "", logoutSchoolUser},
    {"proc_Update_SchoolUserPassword", "QQ", updateSchoolUserPassword, DefaultRequestLimit, true},
};

const Procedure *find(const QString &name)
{
    for (const Procedure &p : Table) {
        if (name == QLatin1StringView(p.name)) return &p;
    }
    return nullptr;
}

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

} // namespace

const char *signature(const QString &procedure)
{
    const Procedure *p = find(procedure);
    return p ? p->signature : nullptr;
}

qsizetype requestLimit(const QString &procedure)
{
    const Procedure *p = find(procedure);
    return p ? p->requestLimit : 0;
}

qsizetype largestRequest()
{
    qsizetype most = 0;
    for (const Procedure &p : Table)
        most = qMax(most, p.requestLimit);
    return most;
}

bool checksPassword(const QString &procedure)
{
    const Procedure *p = find(procedure);
    return p && p->checksPassword;
}

QString procedureOf(const QString &commandText)
{
    if (!commandText.startsWith(u"exec ")) return {};
    const qsizetype end = commandText.indexOf(u' ', 5);
    return commandText.mid(5, end < 0 ? -1 : end - 5);
}

QStringList names()
{
    QStringList out;
    for (const Procedure &p : Table)
        out.append(QLatin1StringView(p.name));
    return out;
}

Wire::Reply execute(HubStore &store, const TLoginPolicy &policy, const Wire::Request &request,
                    const QString &address)
{
    QString why;
    const auto call = CommandText::parse(request.command, &why);
    if (!call) return Wire::Reply::failure(QStringLiteral("malformed command: ") + why);
    const Procedure *p = find(call->procedure);
    if (!p) return Wire::Reply::failure(QStringLiteral("unknown procedure"));
    const QLatin1StringView sig(p->signature);
    if (call->params.size() != sig.size())
        return Wire::Reply::failure(QStringLiteral("%1 takes %2 parameters, not %3")
                                        .arg(call->procedure)
                                        .arg(sig.size())
                                        .arg(call->params.size()));
    for (qsizetype i = 0; i < sig.size(); ++i) {
        const bool wantText = sig[i] == u'Q';
        const auto *number = std::get_if<qint64>(&call->params[i]);
        if (wantText == (number == nullptr) && (!number || fitsInt32(*number))) continue;
        return Wire::Reply::failure(QStringLiteral("parameter %1 must be %2")
                                        .arg(i + 1)
                                        .arg(wantText ? u"a quoted text"_qs : u"an integer"_qs));
    }
    Context context{store, policy, request.session, address, request.learnerKey, {}};
    Wire::Reply reply = p->handler(context, Args{call->params});
    if (reply.ok && request.mode == Wire::ModeExecute) {
        reply.columns.clear();
        reply.rows.clear();
    }
    return reply;
}

} // namespace Procedures
