#include "Database.h"

#include "Query.h"
#include "base/Random.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// rnd(x): a random value per row, from the program's random source.
void rndFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(Random::next() & 0x7fffffff));
}

bool bind(sqlite3_stmt *stmt, int i, const QVariant &v)
{
    if (v.isNull()) return sqlite3_bind_null(stmt, i) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(stmt, i, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, i, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(stmt, i, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, i, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    }
}

QVariant column(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    }
}

} // namespace

Database::~Database()
{
    close();
}

bool Database::open(const QString &path, bool create, Threads threads)
{
    close();
    m_path = path;
    if (!create && !QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("no such file");
        return false;
    }
    sqlite3 *db = nullptr;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(
            name.constData(), &db,
            SQLITE_OPEN_READWRITE |
                (threads == Threads::One ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX) |
                (create ? SQLITE_OPEN_CREATE : 0),
            nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_create_function(db, "rnd", -1, SQLITE_UTF8, nullptr, rndFunction, nullptr, nullptr);
    // A file that is not a database opens lazily; reading the catalogue finds out now.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

void Database::close()
{
    {
        QMutexLocker lock(&m_statementsLock);
        for (sqlite3_stmt *stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
        m_statements.clear();
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Database::run(Query &query, const QString &sql, const QVariantList &params, bool keepRows)
{
    query.reset();
    if (!m_db) {
        query.m_error = m_lastError = QStringLiteral("not connected");
        return false;
    }
    const Statement statement(*this, sql);
    sqlite3_stmt *stmt = statement.handle();
    if (!stmt) {
        query.m_error = m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (!bind(stmt, static_cast<int>(i) + 1, params.at(i))) {
            query.m_error = m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
    }
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!keepRows) continue;
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(column(stmt, i));
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        query.m_error = m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    query.m_changed = sqlite3_changes64(m_db);
    query.setRows(std::move(names), std::move(rows));
    query.m_open = keepRows;
    return true;
}

Database::Statement::Statement(Database &db, const QString &sql)
    : m_db(db), m_sql(sql), m_stmt(db.prepare(sql))
{
}

Database::Statement::~Statement()
{
    if (m_stmt) m_db.release(m_sql, m_stmt);
}

bool Database::Statement::bind(const QVariantList &params) const
{
    if (!m_stmt) return false;
    const int n = qMin(sqlite3_bind_parameter_count(m_stmt), int(params.size()));
    for (int i = 0; i < n; ++i)
        if (!::bind(m_stmt, i + 1, params.at(i))) return false;
    return true;
}

// A kept statement of that text, or a freshly prepared one. While in use it is out of the
// cache, so that two threads never share one.
sqlite3_stmt *Database::prepare(const QString &sql)
{
    {
        QMutexLocker lock(&m_statementsLock);
        if (sqlite3_stmt *kept = m_statements.take(sql)) return kept;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, text.constData(), static_cast<int>(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// Resets the statement and keeps it for the next run of its text, unless it belongs to a
// connection closed while it was in use.
void Database::release(const QString &sql, sqlite3_stmt *stmt)
{
    constexpr qsizetype MaxKept = 128;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    QMutexLocker lock(&m_statementsLock);
    if (m_statements.size() >= MaxKept || m_statements.contains(sql) ||
        sqlite3_db_handle(stmt) != m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    m_statements.insert(sql, stmt);
}

bool Database::runScript(const QString &sql)
{
    if (!m_db) return false;
    char *err = nullptr;
    const bool ok =
        sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok) m_lastError = QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    return ok;
}

bool Database::transaction(const char *what)
{
    return m_db && runScript(QString::fromLatin1(what));
}
