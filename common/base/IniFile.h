#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <utility>

// An INI file in GBK: sections in brackets, key=value lines, names compared without case.
// Every call reads the file afresh; every write replaces the whole file atomically, so a
// crash never leaves half a file. A missing or unreadable file reads as empty.
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    QString readString(const QString &section, const QString &key,
                       const QString &fallback = {}) const;
    // A missing key or a value that is not a decimal integer gives the fallback.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    // Every key and value of a section, in file order (empty when there is no such section).
    QList<QPair<QString, QString>> readSection(const QString &section) const;
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    // Several keys of one section in one replacement of the file.
    bool writeStrings(const QString &section, const QList<std::pair<QString, QString>> &values);

private:
    QString m_path;
};
