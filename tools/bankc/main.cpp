// bankc: writes the local database from the bank's JSON sources.
#include "BankCompiler.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Compiles the question bank into Wendrilbase.mdb"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("source"), QStringLiteral("bank folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("database file to write"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("min-papers"), QStringLiteral("papers' worth of stock required"),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("art"), QStringLiteral("folder of the question drawings (<pic>.svg)"),
                      QStringLiteral("dir")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("source")) || !parser.isSet(QStringLiteral("out"))) {
        std::fputs("bankc: --source and --out are required\n", stderr);
        return 2;
    }
    BankCompileOptions options;
    options.sourceDir = parser.value(QStringLiteral("source"));
    options.outFile = parser.value(QStringLiteral("out"));
    options.artDir = parser.value(QStringLiteral("art"));
    if (parser.isSet(QStringLiteral("min-papers")))
        options.minPapers = parser.value(QStringLiteral("min-papers")).toInt();
    const BankCompileResult result = compileBank(options);
    for (const QString &e : result.errors)
        std::fprintf(stderr, "bankc: %s\n", qUtf8Printable(e));
    if (!result.ok) {
        std::fprintf(stderr, "bankc: %lld error(s); no database written\n",
                     static_cast<long long>(result.errors.size()));
        return 1;
    }
    for (const QString &s : result.summary)
        std::printf("%s\n", qUtf8Printable(s));
    return 0;
}
