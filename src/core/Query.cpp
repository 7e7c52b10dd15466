#include "Query.h"

void Query::reset()
{
    m_open = false;
    m_columns.clear();
    m_index.clear();
    m_rows.clear();
    m_pos = 0;
    m_changed = 0;
    m_error.clear();
}

void Query::close()
{
    const QString error = m_error;
    reset();
    m_error = error;
}

int Query::indexOf(const QString &name) const { return m_index.value(name.toLower(), -1); }

bool Query::hasColumn(const QString &name) const { return indexOf(name) >= 0; }

QVariant Query::value(int column) const
{
    if (eof() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(m_pos).at(column);
}

QVariant Query::value(const QString &name) const { return value(indexOf(name)); }

int Query::asInt(const QString &name) const { return static_cast<int>(asInt64(name)); }

qint64 Query::asInt64(const QString &name) const
{
    const QVariant v = value(name);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

QString Query::asText(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

bool Query::asBool(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"1" || s == u"-1";
    }
    return v.toLongLong() != 0;
}

bool Query::isNull(const QString &name) const { return value(name).isNull(); }
