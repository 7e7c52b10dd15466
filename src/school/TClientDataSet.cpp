#include "TClientDataSet.h"

#include "TSocketConnection.h"
#include "wire/Wire.h"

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
    clearRows();
    return ok;
}

bool TClientDataSet::send(const QString &mode)
{
    m_answered = false;
    m_error.clear();
    m_replySession.clear();
    m_replyLearnerKey.clear();
    if (!m_connection) {
        m_error = QStringLiteral("no remote server");
        return false;
    }
    auto reply = m_connection->call(m_providerName, mode, m_commandText, &m_error);
    if (!reply) return false;
    m_answered = true;
    if (!reply->ok) {
        m_error = reply->error.isEmpty() ? QStringLiteral("refused") : reply->error;
        return false;
    }
    setRows(std::move(reply->columns), std::move(reply->rows));
    m_replySession = reply->session;
    m_replyLearnerKey = reply->learnerKey;
    return true;
}

void TClientDataSet::close()
{
    m_open = false;
    clearRows();
}
