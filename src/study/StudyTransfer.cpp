#include "StudyTransfer.h"

#include "core/AppContext.h"
#include "core/Clock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <functional>

namespace StudyTransfer {

namespace {

const QString Open = QStringLiteral("open");
const QString Execute = QStringLiteral("execute");

// One table of the record: its key in the file, the statement that reads it (columns in file
// order) and the one that writes a row back.
struct Field
{
    QString name;
    QMetaType::Type type;
};
struct Table
{
    QString key;
    QString select;
    QString insert;
    QList<Field> fields;
    QString clear;
};

const QList<Table> &tables()
{
    static const QList<Table> list = {
        {QStringLiteral("answers"),
         QStringLiteral("SELECT SubID, SubjectID, Mode, IsRight, AnsweredAt, Seconds FROM "
                        "AnswerLog ORDER BY AnswerID"),
         QStringLiteral("INSERT INTO AnswerLog (SubID, SubjectID, Mode, IsRight, AnsweredAt, "
                        "Seconds) VALUES (?, ?, ?, ?, ?, ?)"),
         {{QStringLiteral("subId"), QMetaType::Int},
          {QStringLiteral("subjectId"), QMetaType::Int},
          {QStringLiteral("mode"), QMetaType::QString},
          {QStringLiteral("right"), QMetaType::Bool},
          {QStringLiteral("at"), QMetaType::QString},
          {QStringLiteral("seconds"), QMetaType::Int}},
         QStringLiteral("DELETE FROM AnswerLog")},
        {QStringLiteral("sequential"),
         QStringLiteral("SELECT SubID, MyAnswer, SubjectID FROM LastOrderSub ORDER BY rowid"),
         QStringLiteral("INSERT INTO LastOrderSub (SubID, MyAnswer, SubjectID) VALUES (?, ?, ?)"),
         {{QStringLiteral("subId"), QMetaType::Int},
          {QStringLiteral("answer"), QMetaType::QString},
          {QStringLiteral("subjectId"), QMetaType::Int}},
         QStringLiteral("DELETE FROM LastOrderSub")},
        {QStringLiteral("wrongBook"),
         QStringLiteral("SELECT SubID FROM Sub WHERE WrongMark = true ORDER BY SubID"),
         QStringLiteral("UPDATE Sub SET WrongMark = true WHERE SubID = ?"),
         {{QStringLiteral("subId"), QMetaType::Int}},
         QStringLiteral("UPDATE Sub SET WrongMark = false WHERE WrongMark = true")},
        {QStringLiteral("review"),
         QStringLiteral(
             "SELECT SubID, Step, Streak, DueDay, LastDay FROM ReviewSchedule ORDER BY SubID"),
         QStringLiteral("INSERT INTO ReviewSchedule (SubID, Step, Streak, DueDay, LastDay) VALUES "
                        "(?, ?, ?, ?, ?)"),
         {{QStringLiteral("subId"), QMetaType::Int},
          {QStringLiteral("step"), QMetaType::Int},
          {QStringLiteral("streak"), QMetaType::Int},
          {QStringLiteral("dueDay"), QMetaType::QString},
          {QStringLiteral("lastDay"), QMetaType::QString}},
         QStringLiteral("DELETE FROM ReviewSchedule")},
        {QStringLiteral("favourites"),
         QStringLiteral("SELECT SubID, AddedAt FROM Favourite ORDER BY SubID"),
         QStringLiteral("INSERT INTO Favourite (SubID, AddedAt) VALUES (?, ?)"),
         {{QStringLiteral("subId"), QMetaType::Int},
          {QStringLiteral("addedAt"), QMetaType::QString}},
         QStringLiteral("DELETE FROM Favourite")},
        {QStringLiteral("grades"),
         QStringLiteral("SELECT EmpID, EmpName, SubName, UseTime, Mark, ReferDate, IsRefer FROM "
                        "EmpGrade ORDER BY rowid"),
         QStringLiteral("INSERT INTO EmpGrade (EmpID, EmpName, SubName, UseTime, Mark, ReferDate, "
                        "IsRefer) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {{QStringLiteral("empId"), QMetaType::QString},
          {QStringLiteral("empName"), QMetaType::QString},
          {QStringLiteral("subName"), QMetaType::QString},
          {QStringLiteral("useTime"), QMetaType::Int},
          {QStringLiteral("mark"), QMetaType::Int},
          {QStringLiteral("referDate"), QMetaType::QString},
          {QStringLiteral("isRefer"), QMetaType::Bool}},
         QStringLiteral("DELETE FROM EmpGrade")},
        {QStringLiteral("exams"),
         QStringLiteral(
             "SELECT SubjectID, Kind, Mark, UseTime, TakenAt FROM ExamHistory ORDER BY rowid"),
         QStringLiteral("INSERT INTO ExamHistory (SubjectID, Kind, Mark, UseTime, TakenAt) VALUES "
                        "(?, ?, ?, ?, ?)"),
         {{QStringLiteral("subjectId"), QMetaType::Int},
          {QStringLiteral("kind"), QMetaType::QString},
          {QStringLiteral("mark"), QMetaType::Int},
          {QStringLiteral("useTime"), QMetaType::Int},
          {QStringLiteral("takenAt"), QMetaType::QString}},
         QStringLiteral("DELETE FROM ExamHistory")},
    };
    return list;
}

int &countOf(Counts &c, const QString &key)
{
    static const QHash<QString, int Counts::*> members = {
        {QStringLiteral("answers"), &Counts::answers},
        {QStringLiteral("sequential"), &Counts::sequential},
        {QStringLiteral("wrongBook"), &Counts::wrongBook},
        {QStringLiteral("review"), &Counts::review},
        {QStringLiteral("favourites"), &Counts::favourites},
        {QStringLiteral("grades"), &Counts::grades},
        {QStringLiteral("exams"), &Counts::exams}};
    return c.*members.value(key);
}

QJsonValue toJson(const QVariant &v, QMetaType::Type type)
{
    if (v.isNull()) return QJsonValue::Null;
    switch (type) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::Bool: {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"1" || s == u"-1";
    }
    default:
        return v.toString();
    }
}

// A checked value of the file; nothing when it has the wrong type. Texts may be null.
std::optional<QVariant> fromJson(const QJsonValue &v, QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Int:
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInt())) return std::nullopt;
        return QVariant(v.toInt());
    case QMetaType::Bool:
        if (!v.isBool()) return std::nullopt;
        return QVariant(v.toBool());
    default:
        if (v.isNull()) return QVariant(QMetaType(QMetaType::QString));
        if (!v.isString()) return std::nullopt;
        return QVariant(v.toString());
    }
}

QHash<QString, QString> learnerKeys(AppContext &ctx)
{
    QHash<QString, QString> keys;
    for (const auto &[id, key] : ctx.settings().readSection(LearnerKeySection))
        if (!id.isEmpty() && !key.isEmpty()) keys.insert(id, key);
    return keys;
}

Counts currentCounts(AppContext &ctx)
{
    Counts c;
    for (const Table &t : tables()) {
        Query q;
        if (ctx.dmMain.LocalQuery(
                q, QStringLiteral("SELECT COUNT(*) AS n FROM (") + t.select + u')', Open, false))
            countOf(c, t.key) = q.asInt(QStringLiteral("n"));
    }
    return c;
}

bool fail(QString *error, const QString &text)
{
    if (error) *error = text;
    return false;
}

} // namespace

QString bankDigest(TdmMain &dm)
{
    Query q;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (dm.LocalQuery(q, QStringLiteral("SELECT SubID FROM Sub ORDER BY SubID"), Open, false))
        for (; !q.eof(); q.next())
            hash.addData(QByteArray(QByteArray::number(q.asInt(QStringLiteral("SubID"))) + ','));
    return QString::fromLatin1(hash.result().toHex());
}

bool exportTo(AppContext &ctx, const QString &path, QString *error)
{
    QJsonObject record{
        {QStringLiteral("format"), Format},
        {QStringLiteral("version"), Version},
        {QStringLiteral("exportedAt"), Clock::now().toString(Qt::ISODate)},
        {QStringLiteral("bank"), QJsonObject{{QStringLiteral("digest"), bankDigest(ctx.dmMain)}}}};
    for (const Table &t : tables()) {
        Query q;
        if (!ctx.dmMain.LocalQuery(q, t.select, Open, false))
            return fail(error, WriteFailedText.arg(path));
        QJsonArray rows;
        for (; !q.eof(); q.next()) {
            QJsonObject row;
            for (int i = 0; i < t.fields.size(); ++i)
                row.insert(t.fields.at(i).name, toJson(q.value(i), t.fields.at(i).type));
            rows.append(row);
        }
        record.insert(t.key, rows);
    }
    QJsonObject keys;
    const QHash<QString, QString> stored = learnerKeys(ctx);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        keys.insert(it.key(), it.value());
    record.insert(QStringLiteral("learnerKeys"), keys);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(error, WriteFailedText.arg(path));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(record).toJson(QJsonDocument::Indented));
    if (!file.commit()) return fail(error, WriteFailedText.arg(path));
    return true;
}

std::optional<Plan> inspect(AppContext &ctx, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, ReadFailedText.arg(path));
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject record = doc.object();
    auto damaged = [&] {
        fail(error, DamagedText);
        return std::nullopt;
    };
    if (parse.error != QJsonParseError::NoError || !doc.isObject() ||
        record.value(QStringLiteral("format")).toString() != Format ||
        !record.value(QStringLiteral("version")).isDouble())
        return damaged();
    if (record.value(QStringLiteral("version")).toInt() > Version) {
        fail(error, NewerText);
        return std::nullopt;
    }
    if (record.value(QStringLiteral("bank"))
            .toObject()
            .value(QStringLiteral("digest"))
            .toString() != bankDigest(ctx.dmMain)) {
        fail(error, OtherBankText);
        return std::nullopt;
    }

    // Every row of every table is checked before anything may change: types, and questions
    // that exist in this bank.
    QSet<int> questions;
    {
        Query q;
        if (ctx.dmMain.LocalQuery(q, QStringLiteral("SELECT SubID FROM Sub"), Open, false))
            for (; !q.eof(); q.next())
                questions.insert(q.asInt(QStringLiteral("SubID")));
    }
    Plan plan;
    for (const Table &t : tables()) {
        const QJsonValue rows = record.value(t.key);
        if (!rows.isArray()) return damaged();
        for (const QJsonValue &row : rows.toArray()) {
            if (!row.isObject()) return damaged();
            for (const Field &f : t.fields) {
                const std::optional<QVariant> v = fromJson(row.toObject().value(f.name), f.type);
                if (!v || (f.name == u"subId" && !questions.contains(v->toInt()))) return damaged();
            }
        }
        countOf(plan.incoming, t.key) = static_cast<int>(rows.toArray().size());
    }
    const QJsonValue keys = record.value(QStringLiteral("learnerKeys"));
    if (!keys.isObject()) return damaged();
    const QHash<QString, QString> stored = learnerKeys(ctx);
    const QJsonObject keyObject = keys.toObject();
    for (auto it = keyObject.begin(); it != keyObject.end(); ++it) {
        if (!it.value().isString() || it.key().isEmpty() || it.value().toString().isEmpty() ||
            it.key().contains(u'=') || it.key().contains(u'\n') || it.key().contains(u'['))
            return damaged();
        if (stored.contains(it.key()) && stored.value(it.key()) != it.value().toString())
            ++plan.replaced.learnerKeys;
    }
    plan.incoming.learnerKeys = static_cast<int>(keyObject.size());
    const int keysReplaced = plan.replaced.learnerKeys;
    plan.replaced = currentCounts(ctx);
    plan.replaced.learnerKeys = keysReplaced;
    plan.exportedAt = record.value(QStringLiteral("exportedAt")).toString();
    plan.record = record;
    return plan;
}

bool apply(AppContext &ctx, const Plan &plan, QString *error, TSubList *shown)
{
    TdmMain &dm = ctx.dmMain;
    if (!dm.adocLocal.transaction("BEGIN")) return fail(error, ApplyFailedText);
    bool ok = true;
    Query cmd;
    for (const Table &t : tables()) {
        ok = ok && dm.LocalQuery(cmd, t.clear, Execute, false);
        for (const QJsonValue &row : plan.record.value(t.key).toArray()) {
            if (!ok) break;
            QVariantList values;
            for (const Field &f : t.fields)
                values << fromJson(row.toObject().value(f.name), f.type).value_or(QVariant());
            ok = dm.LocalQuery(cmd, t.insert, Execute, false, values);
        }
    }
    if (!ok || !dm.adocLocal.transaction("COMMIT")) {
        dm.adocLocal.transaction("ROLLBACK");
        return fail(error, ApplyFailedText);
    }
    const QJsonObject keys = plan.record.value(QStringLiteral("learnerKeys")).toObject();
    QList<std::pair<QString, QString>> keyValues;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        keyValues.append({it.key(), it.value().toString()});
    // One replacement of the settings file; a record without keys leaves it alone.
    if (!keyValues.isEmpty() && !ctx.settings().writeStrings(LearnerKeySection, keyValues))
        return fail(error, ApplyFailedText);
    // The loaded set keeps showing the book as it is now.
    QSet<int> wrong;
    for (const QJsonValue &row : plan.record.value(QStringLiteral("wrongBook")).toArray())
        wrong.insert(row.toObject().value(QStringLiteral("subId")).toInt());
    if (shown)
        for (TSub &sub : *shown)
            if (sub.SubID != 0) sub.WrongMark = wrong.contains(sub.SubID);
    return true;
}

} // namespace StudyTransfer
