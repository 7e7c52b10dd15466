#include "HubSql.h"

#include <QAtomicInteger>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <charconv>
#include <vector>

namespace {

// "?N" stays $N, each bare "?" takes the next number; quoted texts are left alone.
QString placeholdersForPostgres(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int next = 1;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'') quoted = !quoted;
        if (c != u'?' || quoted) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && sql[j].isDigit())
            ++j;
        out += u'$';
        out += j > i + 1 ? sql.mid(i + 1, j - i - 1) : QString::number(next++);
        i = j - 1;
    }
    return out;
}

// PostgreSQL folds unquoted names to lower case; the schema's spelling is given back.
QString schemaSpelling(const QString &name)
{
    static const QHash<QString, QString> spelling = [] {
        QHash<QString, QString> map;
        QFile f(QStringLiteral(":/hub/schema.sql"));
        QString text;
        if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
        // Names that only occur as aliases in statements.
        text += QStringLiteral(" InfoContent LogoBytes Logins ForLogin ForAddress Failures n");
        static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            if (w != w.toLower() || w.size() == 1) map.insert(w.toLower(), w);
        }
        return map;
    }();
    return spelling.value(name, name);
}

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("wendrilhub-%1").arg(++counter);
}

} // namespace

bool HubSql::isPostgreSQL(const QString &store)
{
    return store.startsWith(u"postgresql://") || store.startsWith(u"postgres://");
}

QString HubSql::displayName(const QString &store)
{
    if (!isPostgreSQL(store)) return store;
    QUrl url(store);
    url.setPassword(QString());
    return url.toString();
}

HubSql::HubSql() = default;

HubSql::~HubSql()
{
    m_prepared.clear();
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString HubSql::lastError() const
{
    return postgres() ? m_error : m_sqlite.lastError();
}

void HubSql::startCall()
{
    m_statements = 0;
    m_failures = 0;
    m_firstFailure = -1;
}

// Every statement passes here once. Only the first line of an error is logged: PostgreSQL's
// detail lines may quote the values of a row.
bool HubSql::counted(bool ok)
{
    if (!ok) {
        if (m_failures++ == 0) m_firstFailure = m_statements;
        const QString cause = lastError().trimmed().section(u'\n', 0, 0);
        qWarning("wendrilhub: store failure: %s", qUtf8Printable(cause));
    }
    ++m_statements;
    return ok;
}

PGconn *HubSql::connection() const
{
    const QVariant handle = QSqlDatabase::database(m_connection, false).driver()->handle();
    // Qt names the handle's type by the struct behind libpq's PGconn.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 &&
                              qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

bool HubSql::connectionLost()
{
    if (!postgres()) return false;
    PGconn *c = connection();
    if (!c || PQstatus(c) != CONNECTION_OK) return true;
    // A backend told to end reports that on the next statement, before libpq has seen the
    // connection close: after a failure, one empty statement tells.
    if (m_failures > 0) PQclear(PQexec(c, ""));
    return PQstatus(c) != CONNECTION_OK;
}

bool HubSql::reopen(QString *error)
{
    m_prepared.clear(); // statements prepared on the old connection
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    if (!db.open()) {
        m_error = db.lastError().text();
        if (error) *error = m_error;
        return false;
    }
    runScript(QStringLiteral("SET client_min_messages TO warning"));
    return true;
}

bool HubSql::open(const QString &store, QString *error)
{
    if (!m_connection.isEmpty()) { // opened before
        m_prepared.clear();
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    if (!isPostgreSQL(store)) {
        m_kind = Kind::SQLite;
        if (m_sqlite.open(store, true, Database::Threads::One)) return true;
        if (error) *error = m_sqlite.lastError();
        return false;
    }
    m_kind = Kind::PostgreSQL;
    const QUrl url(store);
    if (!url.isValid()) {
        if (error) *error = QStringLiteral("not a PostgreSQL connection string");
        return false;
    }
    m_connection = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid()) {
        if (error) *error = QStringLiteral("the PostgreSQL driver of Qt is missing");
        return false;
    }
    QUrlQuery query(url);
    db.setHostName(query.hasQueryItem(u"host"_qs)
                       ? query.queryItemValue(u"host"_qs, QUrl::FullyDecoded)
                       : url.host());
    query.removeAllQueryItems(u"host"_qs);
    if (url.port() > 0) db.setPort(url.port());
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    QStringList options;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        options.append(key + u'=' + value);
    // A database host that does not answer must not hold a worker for long.
    if (!query.hasQueryItem(u"connect_timeout"_qs)) options.append(u"connect_timeout=5"_qs);
    db.setConnectOptions(options.join(u';'));
    if (!db.open()) {
        m_error = db.lastError().text();
        if (error) *error = m_error;
        return false;
    }
    runScript(QStringLiteral("SET client_min_messages TO warning"));
    return true;
}

QSqlQuery *HubSql::execPostgres(const QString &sql, const QVariantList &params)
{
    auto &prepared = m_prepared[sql];
    if (!prepared) {
        prepared = std::make_shared<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        prepared->setForwardOnly(true);
        if (!prepared->prepare(placeholdersForPostgres(sql))) {
            m_error = prepared->lastError().text();
            m_prepared.remove(sql);
            return nullptr;
        }
    }
    QSqlQuery &q = *prepared;
    // Qt sends a null QString as NULL; SQLite binds it as the empty text, and so do we.
    static const QVariant emptyText(QStringLiteral(""));
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
        q.bindValue(int(i), nullText ? emptyText : v);
    }
    if (!q.exec()) {
        m_error = q.lastError().text();
        q.finish();
        return nullptr;
    }
    return &q;
}

QByteArrayView TextRow::bytes(int column) const
{
    return QByteArrayView(PQgetvalue(m_result, m_row, column),
                          PQgetlength(m_result, m_row, column));
}

QString TextRow::text(int column) const
{
    return QString::fromUtf8(bytes(column));
}

qint64 TextRow::number(int column) const
{
    const QByteArrayView b = bytes(column);
    qint64 n = 0;
    std::from_chars(b.data(), b.data() + b.size(), n);
    return n;
}

bool HubSql::eachTextRow(const QString &sql, const QVariantList &params,
                         const std::function<void(const TextRow &)> &each)
{
    PGconn *connection = this->connection();
    if (!connection) {
        m_error = QStringLiteral("no PostgreSQL connection");
        return counted(false);
    }
    // Every value as text; the server takes each parameter's type from where it is used.
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(size_t(params.size()));
    for (const QVariant &v : params)
        values.push_back(texts.emplace_back(v.toString().toUtf8()).constData());
    const QByteArray statement = placeholdersForPostgres(sql).toUtf8();
    std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexecParams(connection, statement.constData(), int(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        m_error = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
        return counted(false);
    }
    counted(true);
    TextRow row(result.get());
    for (const int rows = PQntuples(result.get()); row.m_row < rows; ++row.m_row)
        each(row);
    return true;
}

bool HubSql::run(Query &out, const QString &sql, const QVariantList &params, bool keepRows)
{
    if (!postgres()) return counted(m_sqlite.run(out, sql, params, keepRows));
    QSqlQuery *prepared = execPostgres(sql, params);
    if (!counted(prepared != nullptr)) return false;
    QSqlQuery &q = *prepared;
    QStringList columns;
    QList<QVariantList> rows;
    if (keepRows && q.isSelect()) {
        const QSqlRecord record = q.record();
        for (int c = 0; c < record.count(); ++c)
            columns.append(schemaSpelling(record.fieldName(c)));
        while (q.next()) {
            QVariantList row;
            row.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c)
                row.append(q.value(c));
            rows.append(std::move(row));
        }
    }
    m_changed = q.numRowsAffected();
    q.finish();
    out.setRows(std::move(columns), std::move(rows));
    return true;
}

bool HubSql::exec(const QString &sql, const QVariantList &params, qint64 *changed)
{
    Query q;
    const bool ok = run(q, sql, params, false);
    if (changed) *changed = !ok ? 0 : postgres() ? m_changed : q.rowsChanged();
    return ok;
}

bool HubSql::runScript(const QString &sql)
{
    if (!postgres()) return counted(m_sqlite.runScript(sql));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(sql)) return counted(true);
    m_error = q.lastError().text();
    return counted(false);
}

bool HubSql::begin(const char *exclusiveTable)
{
    if (!postgres()) return counted(m_sqlite.transaction("BEGIN IMMEDIATE"));
    if (!runScript(QStringLiteral("BEGIN"))) return false;
    if (exclusiveTable && !runScript(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                                         .arg(QLatin1StringView(exclusiveTable)))) {
        rollback();
        return false;
    }
    return true;
}

bool HubSql::commit()
{
    return postgres() ? runScript(QStringLiteral("COMMIT"))
                      : counted(m_sqlite.transaction("COMMIT"));
}

void HubSql::rollback()
{
    if (postgres())
        runScript(QStringLiteral("ROLLBACK"));
    else
        counted(m_sqlite.transaction("ROLLBACK"));
}
