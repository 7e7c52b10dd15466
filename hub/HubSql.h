#pragma once

#include "core/Database.h"
#include "core/Query.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlQuery;

// One connection to the server's store: the embedded SQLite file (the default), or a
// PostgreSQL database named by a connection string,
//   postgresql://USER:PASSWORD@HOST:PORT/DBNAME?host=/socket/folder&sslmode=require
// Statements are written once with "?" or "?N" placeholders and bound values; for PostgreSQL
// they become $N. Result columns keep the spelling of the schema on both. One per thread.
class HubSql
{
public:
    enum class Kind
    {
        SQLite,
        PostgreSQL
    };
    static bool isPostgreSQL(const QString &store);
    // The store string fit for messages: a password in it is left out.
    static QString displayName(const QString &store);

    HubSql();
    ~HubSql();
    HubSql(const HubSql &) = delete;
    HubSql &operator=(const HubSql &) = delete;

    bool open(const QString &store, QString *error);
    Kind kind() const { return m_kind; }
    bool postgres() const { return m_kind == Kind::PostgreSQL; }
    QString lastError() const;

    // Runs one statement; rows (if any) land in out when keepRows is set.
    bool run(Query &out, const QString &sql, const QVariantList &params, bool keepRows);
    bool exec(const QString &sql, const QVariantList &params, qint64 *changed = nullptr);
    // PostgreSQL only: runs one query and hands each row to each, positioned on it, without
    // keeping them (for long results turned into something else at once).
    bool eachRow(const QString &sql, const QVariantList &params,
                 const std::function<void(const QSqlQuery &)> &each);
    // Runs several statements without parameters (the schema).
    bool runScript(const QString &sql);

    // A write transaction; exclusive also keeps other writers of that table out until the end.
    bool begin(const char *exclusiveTable = nullptr);
    bool commit();
    void rollback();

    // The SQLite connection (only when kind() is SQLite), for its fast paths.
    Database &sqlite() { return m_sqlite; }

private:
    // Prepares (once), binds and runs a statement on PostgreSQL; null on failure.
    QSqlQuery *execPostgres(const QString &sql, const QVariantList &params);

    Kind m_kind = Kind::SQLite;
    Database m_sqlite;
    QString m_connection; // name of the QSqlDatabase connection
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;
    QString m_error;
    qint64 m_changed = 0;
};
