#include "RowSet.h"

void RowSet::setRows(QStringList columns, QList<QVariantList> rows)
{
    m_columns = std::move(columns);
    m_index.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns.at(i).toLower(), i);
    m_rows = std::move(rows);
    m_pos = 0;
}

void RowSet::clearRows() { setRows({}, {}); }

int RowSet::indexOf(const QString &name) const { return m_index.value(name.toLower(), -1); }

bool RowSet::hasColumn(const QString &name) const { return indexOf(name) >= 0; }

QVariant RowSet::value(int column) const
{
    if (eof() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(m_pos).at(column);
}

QVariant RowSet::value(const QString &name) const { return value(indexOf(name)); }

int RowSet::asInt(const QString &name) const { return static_cast<int>(asInt64(name)); }

qint64 RowSet::asInt64(const QString &name) const
{
    bool ok = false;
    const qint64 n = value(name).toLongLong(&ok);
    return ok ? n : 0;
}

QString RowSet::asText(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

bool RowSet::asBool(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"1" || s == u"-1";
    }
    return v.toLongLong() != 0;
}

bool RowSet::isNull(const QString &name) const { return value(name).isNull(); }
