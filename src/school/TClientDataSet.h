#pragma once

#include "store/RowSet.h"

#include <QString>

class TSocketConnection;

// The rows of one remote call. The rows are copied in whole, so they stay readable after the
// connection is gone; the dataset keeps no link to it after the call. Reading works like
// Query: positioned on the first row after opening, fields by column name (any case).
class TClientDataSet : public RowSet
{
public:
    // The connection, provider and command text of the next Open or Execute.
    void setRemoteServer(TSocketConnection *connection) { m_connection = connection; }
    TSocketConnection *remoteServer() const { return m_connection; }
    void setProviderName(const QString &name) { m_providerName = name; }
    QString providerName() const { return m_providerName; }
    void setCommandText(const QString &text) { m_commandText = text; }
    QString commandText() const { return m_commandText; }

    // Sends the command in mode "open" and keeps the rows. False (and closed) on failure.
    bool Open();
    // Sends the command in mode "execute"; no rows come back and the dataset stays closed.
    bool Execute();

    bool isOpen() const { return m_open; }
    void close();

    // Why the last Open or Execute failed.
    QString lastError() const { return m_error; }
    // Whether the last Open or Execute got a reply from the server (accepted or refused).
    bool answered() const { return m_answered; }
    // The session token carried by the last reply (a school login), else empty.
    QString replySession() const { return m_replySession; }
    // The learner key issued by the last reply (first profile or grade of an ID), else empty.
    QString replyLearnerKey() const { return m_replyLearnerKey; }

private:
    bool send(const QString &mode);

    TSocketConnection *m_connection = nullptr;
    QString m_providerName;
    QString m_commandText;
    bool m_open = false;
    bool m_answered = false;
    QString m_error;
    QString m_replySession;
    QString m_replyLearnerKey;
};
