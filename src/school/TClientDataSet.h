#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TSocketConnection;

// The rows of one remote call. The rows are copied in whole, so they stay readable after the
// connection is gone; the dataset keeps no link to it after the call. Reading works like
// Query: positioned on the first row after opening, fields by column name (any case).
class TClientDataSet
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

    // Why the last Open or Execute failed.
    QString lastError() const { return m_error; }
    // The session token carried by the last reply (a school login), else empty.
    QString replySession() const { return m_replySession; }

private:
    bool send(const QString &mode);
    int indexOf(const QString &name) const;

    TSocketConnection *m_connection = nullptr;
    QString m_providerName;
    QString m_commandText;
    bool m_open = false;
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-cased column name -> position
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
    QString m_error;
    QString m_replySession;
};
