#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>

class TdmMain;

// A small bank in the source format, valid as written: chapters 101, 103, 203 (region 3),
// 309 and 310; papers of 12 ("科目一") and 6 ("科目四") questions; one paper's stock in
// every form a quota or an extra draws, plus a few more questions where noted.
namespace FixtureBank {

struct Files
{
    QJsonObject chapters, quotas, lookups, areas, questions;
    QJsonObject points; // written as points.json when not empty
    QMap<QString, QByteArray> pictures; // file name -> bytes, written into pictures/
};

Files make();
// Writes the files into dir (questions go to questions/fixture.json).
void write(const Files &files, const QString &dir);
// Writes the bank into a temporary source folder and compiles it to folder/Wendrilbase.mdb.
// Returns false (and the compiler's errors in *errors) on failure.
bool build(const QString &folder, const std::function<void(Files &)> &change = {},
           QString *errors = nullptr);

// Writes the shipped material catalogue (checked against the built packs) into the database
// of folder. Returns false (and the errors in *errors) on failure.
bool addCatalogue(const QString &folder, QString *errors = nullptr);

// Adds one grade, not yet uploaded, to the local database.
bool addGrade(TdmMain &dm, const QString &id, const QString &name, const QString &subject,
              int mark, const QString &when, int useTime = 1500);

// One question in the source format.
QJsonObject question(int id, int chapter, const QString &form, const QString &answer,
                     int options = 4);

} // namespace FixtureBank
