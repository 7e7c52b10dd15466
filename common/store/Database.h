#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
class Query;

// One SQLite connection. The file must exist: opening never creates a database. Statements
// are prepared once and kept for the next run of the same text.
class Database
{
public:
    // Whether several threads may call the connection at once (SQLite then locks each call).
    enum class Threads
    {
        Several,
        One
    };

    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // With create set, a missing file becomes a new empty database.
    bool open(const QString &path, bool create = false, Threads threads = Threads::Several);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    sqlite3 *handle() const { return m_db; }

    // A statement of this connection, taken from the kept ones (or prepared) and given back,
    // reset, when this goes: for callers that bind and step it themselves.
    class Statement
    {
    public:
        Statement(Database &db, const QString &sql);
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        sqlite3_stmt *handle() const { return m_stmt; } // null when it could not be prepared
        // Binds ?1..?n from the front of params; values past the statement's last parameter
        // are left out, so that one list can serve several statements. False on failure.
        bool bind(const QVariantList &params) const;

    private:
        Database &m_db;
        QString m_sql;
        sqlite3_stmt *m_stmt;
    };

    // Runs one statement; rows (if any) land in the query. False on any failure.
    bool run(Query &query, const QString &sql, const QVariantList &params, bool keepRows);
    // Runs a script of several statements without results (schema creation).
    bool runScript(const QString &sql);
    bool transaction(const char *what); // "BEGIN", "COMMIT", "ROLLBACK"

private:
    sqlite3_stmt *prepare(const QString &sql);
    void release(const QString &sql, sqlite3_stmt *stmt);

    sqlite3 *m_db = nullptr;
    QMutex m_statementsLock;
    QHash<QString, sqlite3_stmt *> m_statements; // prepared, not in use
    QString m_path;
    QString m_lastError;
};
