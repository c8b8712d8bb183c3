/*
 * Wraps the SQLite C API. A Connection compiles each SQL text once, keeps the result in a cache,
 * and hands out Statement objects that are bare pointers into that cache. run and query share one
 * path: prepare, bind the arguments, step until there are no more rows, take the error text if
 * stepping failed, then reset. Since the cache owns the statements, a Statement must not be used
 * after close, and two users of the same SQL text share one cursor.
 */
#include "Sqlite.h"

#include <QHash>

#include <sqlite3.h>

#ifdef VELMO_FAULT_HOOKS
#include "FaultHooks.h"
#endif

namespace velmo::sql {

// Keyed by the exact SQL text, so a difference in spacing alone makes a second entry. The pointers
// are owned here and released in close.
struct Connection::Cache {
    QHash<QString, sqlite3_stmt*> statements;
};

void Statement::bind(int index, const Value& value)
{
    // Only monostate becomes SQL NULL. A null QString is bound as empty text, because a null
    // pointer would make SQLite store NULL. The length is in bytes, two per UTF-16 unit, so "Ama"
    // passes 6. SQLITE_TRANSIENT makes SQLite copy the text, so the value may go away before the
    // statement is stepped.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                sqlite3_bind_null(m_stmt, index);
            else if constexpr (std::is_same_v<T, qint64>)
                sqlite3_bind_int64(m_stmt, index, v);
            else if constexpr (std::is_same_v<T, double>)
                sqlite3_bind_double(m_stmt, index, v);
            else
                sqlite3_bind_text16(m_stmt, index, v.isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(v.utf16()), int(v.size() * 2), SQLITE_TRANSIENT);
        },
        value);
}

void Statement::bindAll(const QList<Value>& values)
{
    // The list counts from 0 and SQL parameters from 1, so values.at(0) fills the first parameter.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

int Statement::step()
{
#ifdef VELMO_FAULT_HOOKS
    // With fault hooks built in, a step picked to fail reports a read error and the real step is
    // not run.
    if (faults::failsStep(m_stmt))
        return SQLITE_IOERR_READ;
#endif
    return sqlite3_step(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

Value Statement::column(int index) const
{
    // The stored value's own type decides, not the column's declared one. Text and blobs both take
    // the default branch and are read as UTF-8.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_NULL:
        return std::monostate();
    default:
        return columnText(index);
    }
}

bool Statement::isNull(int index) const { return sqlite3_column_type(m_stmt, index) == SQLITE_NULL; }

qint64 Statement::columnInt(int index) const { return sqlite3_column_int64(m_stmt, index); }

double Statement::columnDouble(int index) const { return sqlite3_column_double(m_stmt, index); }

QString Statement::columnText(int index) const
{
    // The file holds UTF-8: decoding it ourselves skips SQLite's own UTF-16 copy.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    // Asked for after the text, since fetching the text may convert the value and change its byte
    // count.
    const int bytes = sqlite3_column_bytes(m_stmt, index);
    // SQL NULL arrives as a null pointer and becomes a null QString, which differs from the empty
    // text of a stored ''.
    if (!text)
        return QString();
    return QString::fromUtf8(text, bytes);
}

void Statement::reset()
{
    // A reset alone keeps the old bindings. Clearing them makes a parameter left unbound next time
    // NULL instead of the previous caller's value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Connection::Connection() = default;
Connection::~Connection() { close(); }

Status Connection::open(const QString& path)
{
    close();
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails, and that handle holds the
        // detailed message. It is read before close releases it; without a handle only the general
        // text for the code is left.
        const QString error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        close();
        return Status::failure(error);
    }
    m_cache = std::make_unique<Cache>();
    sqlite3_extended_result_codes(m_db, 1);
    return {};
}

void Connection::close()
{
    if (m_cache) {
        // Finalized while the connection is still there, as an open statement would keep SQLite
        // from releasing it.
        for (sqlite3_stmt* s : std::as_const(m_cache->statements))
            sqlite3_finalize(s);
        m_cache.reset();
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

Result<Statement> Connection::prepare(const QString& sql)
{
    if (!m_db)
        return Result<Statement>::failure(QStringLiteral("The database is not open."));
    // Resetting a cached statement ends any loop still stepping the same SQL text, so finish with
    // one use before preparing the text again.
    if (sqlite3_stmt* cached = m_cache->statements.value(sql)) {
        Statement s(cached);
        s.reset();
        return s;
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled, as the tail is not asked for; exec is the
    // way to run several.
    const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return Result<Statement>::failure(lastError());
    m_cache->statements.insert(sql, stmt);
    return Statement(stmt);
}

Status Connection::exec(const QString& sql)
{
    if (!m_db)
        return Status::failure(QStringLiteral("The database is not open."));
    char* error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = error ? QString::fromUtf8(error) : lastError();
        // SQLite allocated this message, so it is freed here, after its text has been copied.
        sqlite3_free(error);
        return Status::failure(text);
    }
    return {};
}

Result<int> Connection::run(const QString& sql, const QList<Value>& args)
{
    auto stmt = prepare(sql);
    if (!stmt)
        return Result<int>::failure(stmt.error());
    Statement s = *stmt;
    s.bindAll(args);
    int rc;
    // Rows are stepped over because the statement must reach SQLITE_DONE to have run completely.
    while ((rc = s.step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString error = lastError();
        s.reset();
        return Result<int>::failure(error);
    }
    s.reset();
    // SQLite keeps this count from the latest insert, update or delete, so it is meaningful only
    // after one of those.
    return sqlite3_changes(m_db);
}

Result<QList<Row>> Connection::query(const QString& sql, const QList<Value>& args)
{
    auto stmt = prepare(sql);
    if (!stmt)
        return Result<QList<Row>>::failure(stmt.error());
    Statement s = *stmt;
    s.bindAll(args);
    QList<Row> rows;
    int rc;
    const int n = s.columnCount();
    while ((rc = s.step()) == SQLITE_ROW) {
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << s.column(i);
        rows << row;
    }
    // An error halfway discards the rows already collected, so a caller gets the full result or a
    // failure.
    if (rc != SQLITE_DONE) {
        const QString error = lastError();
        s.reset();
        return Result<QList<Row>>::failure(error);
    }
    s.reset();
    return rows;
}

qint64 Connection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

QString Connection::lastError() const
{
#ifdef VELMO_FAULT_HOOKS
    if (const char* fault = faults::lastErrorOf(m_db))
        return QString::fromUtf8(fault);
#endif
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("The database is not open.");
}

QString valueText(const Value& v)
{
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            // Doubles use QString::number's default six significant digits, so 1234567.0 reads
            // 1.23457e+06. This form suits display, not storing a value and reading it back.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("NULL");
            else if constexpr (std::is_same_v<T, QString>)
                return x;
            else
                return QString::number(x);
        },
        v);
}

} // namespace velmo::sql
