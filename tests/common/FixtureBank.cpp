#include "FixtureBank.h"

#include "BankCompiler.h"
#include "MaterialCatalogue.h"
#include "store/Database.h"
#include "store/Query.h"
#include "core/TdmMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace FixtureBank {

namespace {

QJsonObject chapter(int id, const QString &name, int region = 0)
{
    QJsonObject c{{u"id"_qs, id}, {u"mark"_qs, QString::number(id % 100)}, {u"name"_qs, name},
                  {u"desc"_qs, QString(name + u"说明"_qs)}, {u"shortDesc"_qs, name}};
    if (region) {
        c[u"region"_qs] = region;
        c[u"desc"_qs] = QString(name + u"：地区法规专题"_qs);
    }
    return c;
}

QJsonObject quota(int chapter, int subject, int car, int area, int j, int s, int m = 0)
{
    return {{u"chapter"_qs, chapter}, {u"subject"_qs, subject}, {u"carType"_qs, car},
            {u"area"_qs, area},       {u"judge"_qs, j},         {u"single"_qs, s},
            {u"multi"_qs, m}};
}

void save(const QJsonObject &o, const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(o).toJson());
}

} // namespace

QJsonObject question(int id, int chapter, const QString &form, const QString &answer, int options)
{
    QJsonObject q{{u"id"_qs, id},
                  {u"chapter"_qs, chapter},
                  {u"form"_qs, form},
                  {u"stem"_qs, QStringLiteral("第%1章试题%2：驾驶机动车“安全”第一吗？").arg(chapter).arg(id)},
                  {u"answer"_qs, answer},
                  {u"explain"_qs, QStringLiteral("试题%1的分析。").arg(id)},
                  {u"difficulty"_qs, 1},
                  {u"topic"_qs, 1}};
    if (form != u"judge") {
        QJsonArray opts;
        for (int i = 0; i < options; ++i)
            opts.append(QStringLiteral("选项%1-%2").arg(QChar(u'A' + i)).arg(id));
        q[u"options"_qs] = opts;
    }
    return q;
}

Files make()
{
    Files f;
    f.chapters = {{u"chapters"_qs,
                   QJsonArray{chapter(101, u"法规"_qs), chapter(103, u"安全行车"_qs),
                              chapter(203, u"北京地区法规专题"_qs, 3), chapter(309, u"信号辨识"_qs),
                              chapter(310, u"文明驾驶"_qs)}}};
    QJsonArray rows;
    for (int car = 1; car <= 3; ++car) {
        rows.append(quota(101, 1, car, -1, 1, 1));
        rows.append(quota(310, 3, car, -1, 1, 0));
    }
    for (int area = 2; area <= 15; ++area) {
        if (area == 5) {
            rows.append(quota(203, 1, -1, 5, 2, 3));
            rows.append(quota(203, 3, -1, 5, 1, 1));
        } else {
            rows.append(quota(203, 1, -1, area, 4, 6));
            rows.append(quota(203, 3, -1, area, 2, 3));
        }
    }
    f.quotas = {{u"paperSize"_qs, QJsonObject{{u"1"_qs, 12}, {u"3"_qs, 6}}},
                {u"minPapers"_qs, 1},
                {u"examInfo"_qs, rows}};
    f.lookups = {{u"SubFormat"_qs, QJsonArray{u"判断题"_qs, u"单选题"_qs, u"多选题"_qs}},
                 {u"SubHardEasy"_qs, QJsonArray{u"容易"_qs, u"一般"_qs, u"较难"_qs}},
                 {u"SubType"_qs, QJsonArray{u"法规"_qs, u"信号"_qs}}};
    QJsonArray areas;
    for (int i = 1; i <= 32; ++i)
        areas.append(QJsonObject{{u"id"_qs, i}, {u"name"_qs, QStringLiteral("地区%1").arg(i)}});
    f.areas = {{u"areas"_qs, areas}};

    QJsonArray qs;
    auto add = [&](int chapter, int judges, int singles, int multis) {
        int n = 0;
        for (int i = 0; i < judges; ++i, ++n)
            qs.append(question(chapter * 10000 + n + 1, chapter, u"judge"_qs, n % 2 ? u"错"_qs : u"对"_qs));
        for (int i = 0; i < singles; ++i, ++n)
            qs.append(question(chapter * 10000 + n + 1, chapter, u"single"_qs,
                               QString(QChar(u'A' + n % 4))));
        for (int i = 0; i < multis; ++i, ++n)
            qs.append(question(chapter * 10000 + n + 1, chapter, u"multi"_qs, u"ABD"_qs));
    };
    add(101, 3, 3, 0);
    add(103, 5, 5, 0);
    add(203, 4, 6, 0);
    add(309, 2, 3, 1);
    add(310, 2, 2, 2);
    f.questions = {{u"questions"_qs, qs}};
    return f;
}

void write(const Files &files, const QString &dir)
{
    QDir(dir).mkpath(u"questions"_qs);
    save(files.chapters, dir + u"/chapters.json"_qs);
    save(files.quotas, dir + u"/quotas.json"_qs);
    save(files.lookups, dir + u"/lookups.json"_qs);
    save(files.areas, dir + u"/areas.json"_qs);
    save(files.questions, dir + u"/questions/fixture.json"_qs);
    if (!files.points.isEmpty())
        save(files.points, dir + u"/points.json"_qs);
    for (auto it = files.pictures.begin(); it != files.pictures.end(); ++it) {
        QDir(dir).mkpath(u"pictures"_qs);
        QFile f(dir + u"/pictures/"_qs + it.key());
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
    }
}

bool build(const QString &folder, const std::function<void(Files &)> &change, QString *errors)
{
    Files files = make();
    if (change)
        change(files);
    QTemporaryDir source;
    write(files, source.path());
    BankCompileOptions options;
    options.sourceDir = source.path();
    options.outFile = QDir(folder).filePath(u"Wendrilbase.mdb"_qs);
    const BankCompileResult result = compileBank(options);
    if (errors)
        *errors = result.errors.join(u'\n');
    return result.ok;
}

bool addCatalogue(const QString &folder, QString *errors)
{
    MaterialCatalogue catalogue;
    QStringList problems;
    Database db;
    const bool ok =
        catalogue.load(QStringLiteral(WENDRIL_SOURCE_DIR "/data/material/catalogue.json"),
                       QStringLiteral(WENDRIL_BIN_DIR), problems) &&
        db.open(QDir(folder).filePath(u"Wendrilbase.mdb"_qs)) && catalogue.write(db);
    if (errors) *errors = problems.join(u'\n');
    return ok;
}

bool addGrade(TdmMain &dm, const QString &id, const QString &name, const QString &subject,
              int mark, const QString &when, int useTime)
{
    Query q;
    return dm.LocalQuery(
        q,
        u"INSERT INTO EmpGrade (EmpID, EmpName, SubName, UseTime, Mark, ReferDate, IsRefer) "
        "VALUES (?, ?, ?, ?, ?, ?, false)"_qs,
        u"execute"_qs, false, {id, name, subject, useTime, mark, when});
}

} // namespace FixtureBank
