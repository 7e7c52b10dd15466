#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A query object: the rows of the last statement, all read at once, so the row count is
// known before the first row is read. Positioned on its first row after opening.
class Query
{
public:
    bool isOpen() const { return m_open; }
    void close();

    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool eof() const { return m_pos >= m_rows.size(); }
    void first() { m_pos = 0; }
    void next() { ++m_pos; }
    int position() const { return static_cast<int>(m_pos); }

    const QStringList &columns() const { return m_columns; }
    bool hasColumn(const QString &name) const;
    QVariant value(const QString &name) const;
    QVariant value(int column) const;
    int asInt(const QString &name) const;
    qint64 asInt64(const QString &name) const;
    QString asText(const QString &name) const;
    bool asBool(const QString &name) const;
    bool isNull(const QString &name) const;

    qint64 rowsChanged() const { return m_changed; }
    QString lastError() const { return m_error; }

private:
    friend class Database;
    void reset();
    int indexOf(const QString &name) const;

    bool m_open = false;
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-cased column name -> position
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
    qint64 m_changed = 0;
    QString m_error;
};
