#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
class Query;

// One SQLite connection. The file must exist: opening never creates a database.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // With create set, a missing file becomes a new empty database.
    bool open(const QString &path, bool create = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    sqlite3 *handle() const { return m_db; }

    // Runs one statement; rows (if any) land in the query. False on any failure.
    bool run(Query &query, const QString &sql, const QVariantList &params, bool keepRows);
    // Runs a script of several statements without results (schema creation).
    bool runScript(const QString &sql);
    bool transaction(const char *what); // "BEGIN", "COMMIT", "ROLLBACK"
    // Keeps the statements that run() prepares for their next run (off by default): for a
    // connection that runs the same few statements many times.
    void setStatementCache(bool on);

private:
    sqlite3_stmt *prepare(const QByteArray &text);
    void release(const QByteArray &text, sqlite3_stmt *stmt);
    void clearStatements();

    sqlite3 *m_db = nullptr;
    bool m_cacheStatements = false;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    QString m_path;
    QString m_lastError;
};
