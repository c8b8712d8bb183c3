#pragma once

#include "LiveQuery.h"
#include "Query.h"
#include "RowForms.h"
#include "Sqlite.h"
#include "core/Result.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

namespace velmo {

// The desk's database: one SQLite connection to `db.sqlite`, opened at the first query (creating or
// upgrading the schema), with the data-access operations every screen uses and the live queries
// that keep lists current. Lives on the thread that created it.
class LocalDatabase : public QObject {
    Q_OBJECT
public:
    explicit LocalDatabase(QString path, QObject* parent = nullptr);
    ~LocalDatabase() override;

    const QString& path() const { return m_path; }
    // Opens the file if it is not open yet. A failure (not a database, a newer version, cannot be
    // created) is kept: every later operation fails with the same text.
    Status open();
    // The open connection, for backup and measurements; null when opening failed.
    sql::Connection* connection();
    // Found at opening: the file cannot be written (every change will fail), and what the file's
    // tables lack of the expected ones ("table x", "column y of table x"), empty when nothing.
    bool isReadOnly() const { return m_readOnly; }
    const QStringList& missingSchema() const { return m_missing; }
    // Found at opening: why what opening writes could not be written (a full disk), empty when it
    // was. The file is read all the same, and the writing is tried again before every change
    // until it succeeds.
    const QString& setupFailure() const { return m_setupFailure; }

    // SQLite's quick integrity check of the file at `path`, on a connection of its own (it reads the
    // whole file: run it off the UI thread). Empty when the file is sound, else what is wrong.
    static QString integrityProblem(const QString& path);

    template <TableRow R>
    Result<QList<R>> get(const Query& query = {});
    // Exactly one row; a failure for none or several.
    template <TableRow R>
    Result<R> getSingle(const Query& query);

    template <TableRow C>
    Result<qint64> insert(const C& change, InsertMode mode = InsertMode::Plain)
    {
        return insertValues(QString::fromLatin1(C::kTable), presentColumns(change), mode);
    }
    Result<qint64> insertValues(const QString& table, const QList<ColumnValue>& values, InsertMode mode);

    // The rows matching `where` get the present fields of `change`. Yields the number of rows changed.
    template <TableRow C>
    Result<int> update(const C& change, const QString& where, const QList<sql::Value>& args = {})
    {
        return updateValues(QString::fromLatin1(C::kTable), presentColumns(change), where, args);
    }
    Result<int> updateValues(const QString& table, const QList<ColumnValue>& values, const QString& where,
                             const QList<sql::Value>& args);
    Result<int> remove(const QString& table, const QString& where, const QList<sql::Value>& args = {});

    // For paths that run the same statements on every call (charging): SQL text the caller builds
    // once and the connection keeps compiled. A select of R's columns in R's order (selectSql; R
    // may name only the few columns the caller needs):
    template <TableRow R>
    Result<QList<R>> selectRows(const QString& sql, const QList<sql::Value>& args = {})
    {
        return runSelect<R>(sql, args);
    }
    // A statement that changes `table` (the live queries on it re-run after the commit); yields
    // the number of rows changed.
    Result<int> write(const QString& table, const QString& sql, const QList<sql::Value>& args = {});

    // How an outermost commit reaches the disk. Full: on disk before the commit returns (every row
    // the desk itself owns: plays, sales, balances). Mirror: for rows copied from the cloud, which
    // its next snapshot brings again; the commit returns without waiting for the disk, so the UI
    // thread does not wait for a flush. A power cut may lose such a commit, never damage the file,
    // and the next Full commit puts it on disk with its own.
    enum class Durability { Full, Mirror };

    // Runs `body` as one transaction: committed when it succeeds, rolled back (and the failure passed
    // on) when it fails. Nests as a savepoint (an inner transaction takes the outer one's durability).
    // Live queries re-deliver after the outermost commit only.
    Status transaction(const std::function<Status()>& body, Durability durability = Durability::Full);

    // Watches a select. The first result arrives on the next turn of the event loop.
    template <TableRow R>
    LiveQuery* watch(const Query& query, QObject* context, std::function<void(const Result<QList<R>>&)> onResult);

    // Watches a table for readers of their own (the reading connection): `changed` runs on the next
    // turn of the event loop, and again after every committed write to the table.
    LiveQuery* watchTable(const QString& table, QObject* context, std::function<void()> changed);

    QString selectSql(const QString& table, const QStringList& columns, const Query& query) const;

    // How many writes this connection has made to `table` (rolled-back ones included): a reader
    // that keeps what it read knows it is still current while the count stays the same.
    quint64 writesTo(const QString& table) const { return m_writes.value(table); }

signals:
    // A read failed for a reason of the database (not of a search pattern someone typed).
    void queryFailed(const QString& error);

private:
    void readFailed(const QString& error);
    void retrySetup();
    // One attempt at opening; `busy` tells whether it failed on a lock worth waiting out.
    Status openOnce(bool& busy);
    template <TableRow R>
    Result<QList<R>> runSelect(const QString& sql, const QList<sql::Value>& args);
    void touched(const QString& table);
    void notify(const QSet<QString>& tables);
    void scheduleDelivery();
    void deliverDirty();

    QString m_path;
    sql::Connection m_conn;
    bool m_openTried = false;
    QString m_openError;
    bool m_readOnly = false;
    QString m_setupFailure;
    QStringList m_missing;
    int m_depth = 0;
    // The connection commits without waiting for the disk (a Mirror transaction, or its reset
    // that failed): set back before the next Full transaction begins.
    bool m_relaxed = false;
    // The statements that open, keep and undo a transaction at each nesting depth, built once.
    struct TransactionSql {
        QString begin;
        QString commit;
        QString rollback;
    };
    QList<TransactionSql> m_transactionSql;
    QSet<QString> m_pending;     // tables written inside the open transaction
    bool m_deliveryQueued = false;
    QList<QPointer<LiveQuery>> m_live;
    QHash<QString, quint64> m_writes;
};

template <TableRow R>
Result<QList<R>> LocalDatabase::runSelect(const QString& sql, const QList<sql::Value>& args)
{
    if (Status s = open(); !s)
        return Result<QList<R>>::failure(s.error());
    auto stmt = m_conn.prepare(sql);
    if (!stmt) {
        readFailed(stmt.error());
        return Result<QList<R>>::failure(stmt.error());
    }
    sql::Statement st = *stmt;
    st.bindAll(args);
    QList<R> rows;
    int rc;
    while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
        auto row = readRow<R>(st);
        if (!row) {
            st.reset();
            const QString error =
                QStringLiteral("A row of table %1 holds an empty value in a required column.").arg(QString::fromLatin1(R::kTable));
            readFailed(error);
            return Result<QList<R>>::failure(error);
        }
        rows.append(std::move(*row));
    }
    if (rc != 101 /* SQLITE_DONE */) {
        const QString error = m_conn.lastError();
        st.reset();
        readFailed(error);
        return Result<QList<R>>::failure(error);
    }
    st.reset();
    return rows;
}

template <TableRow R>
Result<QList<R>> LocalDatabase::get(const Query& query)
{
    return runSelect<R>(selectSql(QString::fromLatin1(R::kTable), columnNames<R>(), query), query.args);
}

template <TableRow R>
Result<R> LocalDatabase::getSingle(const Query& query)
{
    auto rows = get<R>(query);
    if (!rows)
        return Result<R>::failure(rows.error());
    if (rows->size() != 1)
        return Result<R>::failure(rows->isEmpty() ? QStringLiteral("No row matches.")
                                                  : QStringLiteral("More than one row matches."));
    return rows->first();
}

template <TableRow R>
LiveQuery* LocalDatabase::watch(const Query& query, QObject* context,
                                std::function<void(const Result<QList<R>>&)> onResult)
{
    const QString table = QString::fromLatin1(R::kTable);
    const QString sql = selectSql(table, columnNames<R>(), query);
    return watchTable(
        table, context, [this, sql, args = query.args, onResult = std::move(onResult)] { onResult(runSelect<R>(sql, args)); });
}

} // namespace velmo
