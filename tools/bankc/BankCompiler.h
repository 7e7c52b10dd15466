#pragma once

#include "exams/BankRules.h"

#include <QString>
#include <QStringList>

// Builds the local database from the JSON sources of a bank folder (format: data/bank/README.md).
struct BankCompileOptions
{
    QString sourceDir;
    QStringList addDirs; // folders of questions/ and pictures/ that replace the chapters they bring
    QString outFile;     // updated in place when it exists: the learner's tables are kept
    int minPapers = -1;  // -1: the value of quotas.json
    QStringList artDirs; // when set, every drawing a question names must exist in one as <name>.svg
    bool strict = false; // fairness and coverage findings are errors, not warnings
    // The material catalogue; when set it replaces the material index on every build, and
    // packDir must name the folder of the pack libraries that hold its resources.
    QString catalogueFile;
    QString packDir;
};

struct BankCompileResult
{
    bool ok = false;
    QStringList errors;   // one line each, naming file and entry
    QStringList warnings; // the same form; the bank is written all the same
    QStringList
        summary; // counts per chapter and form, per point, the fairness figures (also on failure)
};

BankCompileResult compileBank(const BankCompileOptions &options);
