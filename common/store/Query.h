#pragma once

#include "RowSet.h"

#include <QString>

// A query object: the rows of the last statement, all read at once, so the row count is
// known before the first row is read. Positioned on its first row after opening.
class Query : public RowSet
{
public:
    bool isOpen() const { return m_open; }
    void close();

    qint64 rowsChanged() const { return m_changed; }
    QString lastError() const { return m_error; }

private:
    friend class Database;
    friend class HubSql; // fills it from the server's PostgreSQL store
    void reset();

    bool m_open = false;
    qint64 m_changed = 0;
    QString m_error;
};
