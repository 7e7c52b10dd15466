#include "LearnerProfile.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "TClientDataSet.h"
#include "core/AppContext.h"
#include "core/LearnerRules.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace LearnerProfile {

namespace {

const QString Open = QStringLiteral("open");

QStringList column(Query &q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out.append(q.value(0).toString());
    return out;
}

// Names as a Chinese reader looks for them: by pinyin, not by code point.
QStringList byPinyin(QStringList names)
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::stable_sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    return names;
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

} // namespace

bool SchoolList::fetch(TClientDataSet &remote, const std::atomic<bool> *abort)
{
    return ExecRemote(remote, CommandText::build(QStringLiteral("proc_Select_SchoolInfo"), {}),
                      Open, false, abort);
}

bool SchoolList::SyncSchoolList()
{
    if (m_synced) return true;
    TClientDataSet remote;
    return fetch(remote) && store(remote);
}

bool SchoolList::store(TClientDataSet &remote)
{
    // One transaction and no event processing inside it: a second store can neither
    // interleave with this one nor see half a list.
    Database &db = m_dm.adocLocal;
    if (!db.transaction("BEGIN")) return false;
    Query q;
    bool ok = m_dm.LocalQuery(q, QStringLiteral("DELETE FROM SchoolInfo"),
                              QStringLiteral("execute"), false);
    for (remote.first(); ok && !remote.eof(); remote.next()) {
        ok = m_dm.LocalQuery(
            q,
            QStringLiteral("INSERT INTO SchoolInfo (SchoolID, SchoolName, AreaID, CityName, "
                           "Phone, Address, MainURL, LogoImg) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            QStringLiteral("execute"), false,
            {remote.asInt(QStringLiteral("SchoolID")), remote.asText(QStringLiteral("SchoolName")),
             remote.asInt(QStringLiteral("AreaID")), remote.asText(QStringLiteral("CityName")),
             remote.asText(QStringLiteral("Phone")), remote.asText(QStringLiteral("Address")),
             remote.asText(QStringLiteral("MainURL")), remote.asText(QStringLiteral("LogoImg"))});
    }
    if (!ok || !db.transaction("COMMIT")) {
        db.transaction("ROLLBACK");
        return false;
    }
    m_synced = true;
    return true;
}

QStringList SchoolList::provinces() const
{
    Query q;
    if (!m_dm.LocalQuery(
            q, QStringLiteral("SELECT AreaName FROM Area WHERE AreaID > 1 ORDER BY AreaID"), Open,
            true))
        return {};
    return column(q);
}

QStringList SchoolList::cities(const QString &province) const
{
    Query q;
    if (!m_dm.LocalQuery(q,
                         QStringLiteral("SELECT DISTINCT CityName FROM SchoolInfo WHERE AreaID IN "
                                        "(SELECT AreaID FROM Area WHERE AreaName = ?) "
                                        "ORDER BY CityName"),
                         Open, true, {province}))
        return {};
    return byPinyin(column(q));
}

QStringList SchoolList::schools(const QString &province, const QString &city) const
{
    Query q;
    if (!m_dm.LocalQuery(
            q,
            QStringLiteral("SELECT DISTINCT SchoolName FROM SchoolInfo WHERE AreaID IN "
                           "(SELECT AreaID FROM Area WHERE AreaName = ?) AND "
                           "CityName = ? ORDER BY SchoolName"),
            Open, true, {province, city}))
        return {};
    return byPinyin(column(q));
}

bool SchoolList::details(const QString &province, const QString &city, const QString &school,
                         QString *logoName, QString *homePage) const
{
    Query q;
    if (!m_dm.LocalQuery(q,
                         QStringLiteral("SELECT DISTINCT LogoImg, MainURL FROM SchoolInfo WHERE "
                                        "AreaID IN (SELECT AreaID FROM Area WHERE AreaName = ?) "
                                        "AND CityName = ? AND SchoolName = ?"),
                         Open, false, {province, city, school}) ||
        q.eof())
        return false;
    *logoName = q.value(0).toString();
    *homePage = q.value(1).toString();
    return true;
}

QString plainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(u':'))
        return {};
    for (QChar c : name)
        if (c.category() == QChar::Other_Control) return {};
    return name;
}

bool takePhoto(const QString &source, const QString &target)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (to.exists() && from.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true; // the stored photo itself: keep it
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    return writeAtomically(target, in.readAll());
}

QString check(const Form &f, int *age)
{
    // A learner may store the school alone: an empty name or identity number is kept empty
    // (the mock exam and the upload ask for them when they need them).
    const QString name = f.name.trimmed();
    const QString id = f.id.trimmed();
    for (const QString &problem :
         {name.isEmpty() ? QString() : LearnerRules::nameProblem(name),
          id.isEmpty() ? QString() : LearnerRules::identityProblem(id),
          LearnerRules::mobileProblem(f.mobile), LearnerRules::ageProblem(f.age, age)})
        if (!problem.isEmpty()) return problem;
    return {};
}

Submitted store(AppContext &ctx, const SchoolList &schools, const Form &f, ServerCopy *copy)
{
    Submitted result;
    int age = 0;
    result.problem = check(f, &age);
    if (!result.problem.isEmpty()) return result;

    QString logoPath;
    QString homePage;
    const QString province = f.province;
    const QString city = province.isEmpty() ? QString() : f.city;
    const QString school = city.isEmpty() ? QString() : f.school;
    if (!school.isEmpty()) {
        QString logoName;
        if (schools.details(province, city, school, &logoName, &homePage)) {
            // A school without a usable logo name has no logo file, not the folder.
            logoName = plainFileName(logoName);
            if (!logoName.isEmpty()) logoPath = QDir(ctx.filePath(LogoFolder)).filePath(logoName);
        }
    }
    ctx.settings().writeStrings(QStringLiteral("DriverInfo"),
                                {{QStringLiteral("Name"), f.name.trimmed()},
                                 {QStringLiteral("ID"), f.id.trimmed()},
                                 {QStringLiteral("Sex"), f.sex.trimmed()},
                                 {QStringLiteral("Mobile"), f.mobile.trimmed()},
                                 {QStringLiteral("Age"), QString::number(age)},
                                 {QStringLiteral("Pic"), f.pic.trimmed()},
                                 {QStringLiteral("ProcName"), province},
                                 {QStringLiteral("CityName"), city},
                                 {QStringLiteral("SchoolName"), school},
                                 {QStringLiteral("SchoolLogoPath"), logoPath},
                                 {QStringLiteral("SchoolURL"), homePage}});
    ctx.ReadDriverInfo();

    const TDriverInfo &d = ctx.DriverInfo;
    *copy = {};
    // Without an identity number there is nothing the server could file the details under.
    if (!d.ID.isEmpty())
        copy->details = {d.Name, d.ID, d.Sex, d.Mobile, QString::number(d.Age), d.Address, d.Pic};
    copy->school = school;
    if (!school.isEmpty() && !logoPath.isEmpty()) copy->logoPath = logoPath;
    result.logoPath = d.SchoolLogoPath;
    return result;
}

RemoteFailure send(const ServerCopy &copy, const std::atomic<bool> *abort)
{
    RemoteFailure failure = RemoteFailure::None;
    if (!copy.details.isEmpty()) {
        const QStringList &d = copy.details;
        TClientDataSet emp;
        failure = remoteFailure(
            ExecRemote(emp,
                       CommandText::build(QStringLiteral("proc_Add_Update_EmpInfo"),
                                          {QString(), d[0], d[1], d[2], d[3], qint64(d[4].toInt()),
                                           d[5], d[6], copy.school}),
                       QStringLiteral("execute"), false, abort),
            emp);
    }
    if (!copy.logoPath.isEmpty() && !QFileInfo::exists(copy.logoPath)) {
        TClientDataSet logo;
        if (ExecRemote(
                logo,
                CommandText::build(QStringLiteral("proc_Select_SchoolInfo_LogoImg"), {copy.school}),
                Open, false, abort) &&
            logo.recordCount() > 0 && !logo.isNull(QStringLiteral("LogoImg"))) {
            const QByteArray bytes = logo.value(QStringLiteral("LogoImg")).toByteArray();
            if (!bytes.isEmpty()) writeAtomically(copy.logoPath, bytes);
        }
    }
    return failure;
}

Submitted submit(AppContext &ctx, const SchoolList &schools, const Form &f)
{
    ServerCopy copy;
    Submitted result = store(ctx, schools, f, &copy);
    if (result.problem.isEmpty()) result.serverCopy = send(copy);
    return result;
}

} // namespace LearnerProfile
