#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows held in memory, read one at a time: the row count is known before the first row is
// read, fields are found by column name without regard to case. Local queries and remote
// datasets read alike through this.
class RowSet
{
public:
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool eof() const { return m_pos >= m_rows.size(); }
    void first() { m_pos = 0; }
    void seek(int row) { m_pos = row; }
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

protected:
    // Replaces the rows; positioned on the first.
    void setRows(QStringList columns, QList<QVariantList> rows);
    void clearRows();

private:
    int indexOf(const QString &name) const;

    QStringList m_columns;
    QHash<QString, int> m_index; // lower-cased column name -> position
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};
