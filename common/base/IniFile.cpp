#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <optional>

namespace {

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']')) return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool isComment(const QString &t)
{
    return t.startsWith(u';') || t.startsWith(u'#');
}

// Position of the key's line inside the section, and where the section ends.
struct Where
{
    int sectionLine = -1; // -1: no such section
    int keyLine = -1;     // -1: no such key
    int end = 0;          // first line after the section's last key line
};

Where locate(const QStringList &lines, const QString &section, const QString &key)
{
    Where w;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (auto name = sectionName(t)) {
            if (inSection) break;
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                w.sectionLine = i;
                w.end = i + 1;
            }
            continue;
        }
        if (!inSection || t.isEmpty() || isComment(t)) continue;
        w.end = i + 1;
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0 && w.keyLine < 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            w.keyLine = i;
    }
    return w;
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &fallback) const
{
    const QStringList lines = readLines(m_path);
    const Where w = locate(lines, section, key);
    if (w.keyLine < 0) return fallback;
    const QString &line = lines.at(w.keyLine);
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

QList<QPair<QString, QString>> IniFile::readSection(const QString &section) const
{
    QList<QPair<QString, QString>> pairs;
    bool inSection = false;
    for (const QString &line : readLines(m_path)) {
        const QString t = line.trimmed();
        if (auto name = sectionName(t)) {
            if (inSection)
                break;
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (inSection && !isComment(t) && eq > 0)
            pairs.append({t.left(eq).trimmed(), t.mid(eq + 1).trimmed()});
    }
    return pairs;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : fallback;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    QStringList lines = readLines(m_path);
    for (const auto &[key, value] : values) {
        const Where w = locate(lines, section, key);
        const QString clean = QString(value).replace(u'\n', u' ').replace(u'\r', u' ');
        if (w.keyLine >= 0) {
            const QString &old = lines.at(w.keyLine);
            lines[w.keyLine] = old.left(old.indexOf(u'=')).trimmed() + u'=' + clean;
        } else if (w.sectionLine >= 0) {
            lines.insert(w.end, key + u'=' + clean);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
            lines.append(u'[' + section + u']');
            lines.append(key + u'=' + clean);
        }
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QStringEncoder encoder("GBK");
    file.write(encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return file.commit();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}
