#pragma once

#include "exams/BankRules.h"

#include <QString>
#include <QStringList>

// Builds the local database from the JSON sources of a bank folder (format: data/bank/README.md).
struct BankCompileOptions
{
    QString sourceDir;
    QString outFile;
    int minPapers = -1; // -1: the value of quotas.json
    QString artDir;     // when set, every picture must exist there as <name>.svg
};

struct BankCompileResult
{
    bool ok = false;
    QStringList errors;   // one line each, naming file and entry
    QStringList summary;  // counts per chapter and form
};

BankCompileResult compileBank(const BankCompileOptions &options);
