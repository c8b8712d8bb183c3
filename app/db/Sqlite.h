#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace velmo::sql {

// A value bound to or read from a statement. monostate is SQL NULL.
using Value = std::variant<std::monostate, qint64, double, QString>;
using Row = QList<Value>;

// One prepared statement. Reset and cleared between uses by Connection::prepare's cache.
class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    sqlite3_stmt* handle() const { return m_stmt; }

    void bind(int index, const Value& value); // 1-based
    void bindAll(const QList<Value>& values);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    int columnCount() const;
    Value column(int index) const;
    bool isNull(int index) const;
    qint64 columnInt(int index) const;
    double columnDouble(int index) const;
    QString columnText(int index) const;
    void reset();

private:
    sqlite3_stmt* m_stmt;
};

// A connection to one database file, with a cache of prepared statements. Not thread-safe: each
// thread opens its own.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Status open(const QString& path);
    bool isOpen() const { return m_db != nullptr; }
    void close();
    sqlite3* handle() const { return m_db; }

    // A cached statement, reset and ready to bind; a failure when the SQL does not compile.
    Result<Statement> prepare(const QString& sql);
    // Runs SQL text with no parameters and no result (may hold several statements).
    Status exec(const QString& sql);
    // Runs one statement with arguments, discarding any rows; yields the number of changed rows.
    Result<int> run(const QString& sql, const QList<Value>& args = {});
    // Runs one statement and collects every row.
    Result<QList<Row>> query(const QString& sql, const QList<Value>& args = {});
    qint64 lastInsertId() const;
    QString lastError() const;

private:
    sqlite3* m_db = nullptr;
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

QString valueText(const Value& v);

} // namespace velmo::sql
