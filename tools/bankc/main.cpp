// bankc: writes the local database from the bank's JSON sources.
#include "BankCompiler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>

namespace {

constexpr int ShownWarnings = 20;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Compiles the question bank into Wendrilbase.mdb"));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("source"), QStringLiteral("bank folder"), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("add"),
         QStringLiteral("folder of questions/ and pictures/ that replaces the chapters it brings "
                        "(may be repeated)"),
         QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("out"),
         QStringLiteral(
             "database to write; an existing one is updated and keeps the learner's data"),
         QStringLiteral("file")});
    parser.addOption({QStringLiteral("min-papers"),
                      QStringLiteral("papers' worth of stock required"), QStringLiteral("n")});
    parser.addOption(
        {QStringLiteral("art"),
         QStringLiteral("folder of the question drawings (<pic>.svg); may be repeated"),
         QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("strict"),
         QStringLiteral("fairness and coverage findings are errors (the shipped bank)")});
    parser.addOption({QStringLiteral("catalogue"),
                      QStringLiteral("material catalogue that replaces the material index"),
                      QStringLiteral("file")});
    parser.addOption(
        {QStringLiteral("packs"),
         QStringLiteral("folder of the pack libraries the catalogue is checked against"),
         QStringLiteral("dir")});
    parser.addOption({QStringLiteral("report"),
                      QStringLiteral("write every warning and the figures to this file"),
                      QStringLiteral("file")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("source")) || !parser.isSet(QStringLiteral("out"))) {
        std::fputs("bankc: --source and --out are required\n", stderr);
        return 2;
    }
    BankCompileOptions options;
    options.sourceDir = parser.value(QStringLiteral("source"));
    options.addDirs = parser.values(QStringLiteral("add"));
    options.outFile = parser.value(QStringLiteral("out"));
    options.artDirs = parser.values(QStringLiteral("art"));
    options.strict = parser.isSet(QStringLiteral("strict"));
    options.catalogueFile = parser.value(QStringLiteral("catalogue"));
    options.packDir = parser.value(QStringLiteral("packs"));
    if (parser.isSet(QStringLiteral("min-papers")))
        options.minPapers = parser.value(QStringLiteral("min-papers")).toInt();
    const BankCompileResult result = compileBank(options);

    if (parser.isSet(QStringLiteral("report"))) {
        QFile report(parser.value(QStringLiteral("report")));
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "bankc: %s cannot be written\n",
                         qUtf8Printable(report.fileName()));
        } else {
            for (const QStringList *part : {&result.errors, &result.warnings, &result.summary})
                for (const QString &l : *part)
                    report.write(l.toUtf8() + '\n');
        }
    }
    // Warnings of one kind (the same text but for numbers and quoted names) are shown once,
    // with their count; the report holds every one.
    QMap<QString, QStringList> kinds;
    QStringList order;
    static const QRegularExpression variable(QStringLiteral("\\d+|\"[^\"]*\"|\\([^)]*\\)"));
    for (const QString &w : result.warnings) {
        QString kind = w.mid(w.indexOf(QStringLiteral(": question ")) + 1);
        kind.replace(variable, QStringLiteral("#"));
        if (!kinds.contains(kind)) order.append(kind);
        kinds[kind].append(w);
    }
    for (qsizetype i = 0; i < order.size() && i < ShownWarnings; ++i) {
        const QStringList &all = kinds.value(order.at(i));
        std::fprintf(
            stderr, "bankc: warning: %s%s\n", qUtf8Printable(all.first()),
            all.size() > 1
                ? qUtf8Printable(QStringLiteral(" (and %1 more like it)").arg(all.size() - 1))
                : "");
    }
    if (order.size() > ShownWarnings)
        std::fprintf(stderr, "bankc: %lld more kinds of warning\n",
                     static_cast<long long>(order.size() - ShownWarnings));
    if (!result.warnings.isEmpty() && !parser.isSet(QStringLiteral("report")))
        std::fputs("bankc: every warning: --report FILE\n", stderr);
    for (const QString &line : result.summary)
        std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
    for (const QString &e : result.errors)
        std::fprintf(stderr, "bankc: %s\n", qUtf8Printable(e));
    if (!result.ok) {
        std::fprintf(stderr, "bankc: %lld error(s); the database was not changed\n",
                     static_cast<long long>(result.errors.size()));
        return 1;
    }
    if (!result.warnings.isEmpty())
        std::printf("%lld warning(s)\n", static_cast<long long>(result.warnings.size()));
    return 0;
}
