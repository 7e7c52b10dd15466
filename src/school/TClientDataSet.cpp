#include "TClientDataSet.h"

#include "TSocketConnection.h"
#include "Wire.h"

bool TClientDataSet::Open()
{
    close();
    if (!send(Wire::ModeOpen)) return false;
    m_open = true;
    return true;
}

bool TClientDataSet::Execute()
{
    close();
    const bool ok = send(Wire::ModeExecute);
    m_columns.clear();
    m_index.clear();
    m_rows.clear();
    return ok;
}

bool TClientDataSet::send(const QString &mode)
{
    m_error.clear();
    m_replySession.clear();
    if (!m_connection) {
        m_error = QStringLiteral("no remote server");
        return false;
    }
    auto reply = m_connection->call(m_providerName, mode, m_commandText, &m_error);
    if (!reply) return false;
    if (!reply->ok) {
        m_error = reply->error.isEmpty() ? QStringLiteral("refused") : reply->error;
        return false;
    }
    m_columns = std::move(reply->columns);
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns.at(i).toLower(), i);
    m_rows = std::move(reply->rows);
    m_pos = 0;
    m_replySession = reply->session;
    return true;
}

void TClientDataSet::close()
{
    m_open = false;
    m_columns.clear();
    m_index.clear();
    m_rows.clear();
    m_pos = 0;
}

int TClientDataSet::indexOf(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

bool TClientDataSet::hasColumn(const QString &name) const
{
    return indexOf(name) >= 0;
}

QVariant TClientDataSet::value(int column) const
{
    if (eof() || column < 0 || column >= m_columns.size()) return {};
    return m_rows.at(m_pos).at(column);
}

QVariant TClientDataSet::value(const QString &name) const
{
    return value(indexOf(name));
}

int TClientDataSet::asInt(const QString &name) const
{
    return static_cast<int>(asInt64(name));
}

qint64 TClientDataSet::asInt64(const QString &name) const
{
    bool ok = false;
    const qint64 n = value(name).toLongLong(&ok);
    return ok ? n : 0;
}

QString TClientDataSet::asText(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

bool TClientDataSet::asBool(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"1" || s == u"-1";
    }
    return v.toLongLong() != 0;
}

bool TClientDataSet::isNull(const QString &name) const
{
    return value(name).isNull();
}
