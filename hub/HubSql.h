#pragma once

#include "store/Database.h"
#include "store/Query.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlQuery;
struct pg_result;
struct pg_conn;

// One row of a PostgreSQL result in the text form the server sent it in.
class TextRow
{
public:
    QByteArrayView bytes(int column) const; // UTF-8; a null is empty
    QString text(int column) const;
    qint64 number(int column) const; // 0 for a null

private:
    friend class HubSql;
    explicit TextRow(const pg_result *result) : m_result(result) {}
    const pg_result *m_result;
    int m_row = 0;
};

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
    // PostgreSQL: true when the connection is broken (checked again after a failed statement).
    bool connectionLost();
    // PostgreSQL: closes the connection and opens it again; false while the server is away.
    bool reopen(QString *error);
    Kind kind() const { return m_kind; }
    bool postgres() const { return m_kind == Kind::PostgreSQL; }
    QString lastError() const;

    // Runs one statement; rows (if any) land in out when keepRows is set.
    bool run(Query &out, const QString &sql, const QVariantList &params, bool keepRows);
    bool exec(const QString &sql, const QVariantList &params, qint64 *changed = nullptr);
    // PostgreSQL only: runs one query and hands each row to each, without keeping them (for
    // long results turned into something else at once). Straight from libpq on Qt's
    // connection, in text, without a QVariant per value: a long list takes half the time.
    bool eachTextRow(const QString &sql, const QVariantList &params,
                     const std::function<void(const TextRow &)> &each);
    // Runs several statements without parameters (the schema).
    bool runScript(const QString &sql);

    // A write transaction; exclusive also keeps other writers of that table out until the end.
    bool begin(const char *exclusiveTable = nullptr);
    bool commit();
    void rollback();

    // The SQLite connection (only when kind() is SQLite), for its fast paths.
    Database &sqlite() { return m_sqlite; }

    // Statements run and failed since the last startCall(); the number of statements that
    // had run before the first failure (-1: none failed). Every failure is logged.
    void startCall();
    int failures() const { return m_failures; }
    int firstFailure() const { return m_firstFailure; }

private:
    bool counted(bool ok);
    pg_conn *connection() const; // libpq's, under Qt's driver; null when there is none
    // Prepares (once), binds and runs a statement on PostgreSQL; null on failure.
    QSqlQuery *execPostgres(const QString &sql, const QVariantList &params);

    Kind m_kind = Kind::SQLite;
    Database m_sqlite;
    QString m_connection; // name of the QSqlDatabase connection
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;
    QString m_error;
    qint64 m_changed = 0;
    int m_statements = 0;
    int m_failures = 0;
    int m_firstFailure = -1;
};
