#include "LocalDatabase.h"

#include "Regexp.h"
#include "Schema.h"
#include "core/PrivateFiles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <sqlite3.h>

namespace velmo {
namespace {

constexpr int kBusyTimeoutMs = 10'000;

Result<int> readUserVersion(sql::Connection& conn)
{
    auto rows = conn.query(QStringLiteral("PRAGMA user_version;"));
    if (!rows)
        return Result<int>::failure(rows.error());
    if (rows->isEmpty())
        return 0;
    return int(std::get<qint64>(rows->first().first()));
}

// Every table of the file with its column names (SQLite's own tables left out).
Result<QHash<QString, QStringList>> tableColumns(sql::Connection& conn)
{
    using Columns = QHash<QString, QStringList>;
    const auto rows = conn.query(QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                                                "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                "ORDER BY m.name, p.cid;"));
    if (!rows)
        return Result<Columns>::failure(rows.error());
    Columns columns;
    for (const auto& row : *rows)
        columns[std::get<QString>(row.at(0))] << std::get<QString>(row.at(1));
    return columns;
}

// Why a file of this version cannot be opened without changing it; empty when it can be. Decided
// before anything is written, so a refused file is left exactly as it was.
Result<QString> refusalFor(sql::Connection& conn, int version)
{
    const QString unchanged = QStringLiteral(" Nothing in it was changed.");
    if (version > schema::kVersion)
        return QStringLiteral("it was written by a newer version of the program (database version %1; "
                              "this version reads up to %2).")
                   .arg(version)
                   .arg(schema::kVersion)
            + unchanged;
    if (version < 0)
        return QStringLiteral("its database version %1 is unknown.").arg(version) + unchanged;
    if (version == 1) {
        // Version 1 has no upgrade step of its own; its tables may be those of version 2.
        const auto columns = tableColumns(conn);
        if (!columns)
            return Result<QString>::failure(columns.error());
        if (!schema::versionOneCanBeUpgraded(*columns))
            return QStringLiteral("its tables (database version 1) are not ones this version can bring up to date.")
                + unchanged;
    }
    return QString();
}

// Creates or upgrades the schema inside one write transaction that re-reads the version first, so
// two connections opening the same file at once cannot both do it.
Status createOrUpgrade(sql::Connection& conn)
{
    if (Status s = conn.exec(QStringLiteral("BEGIN IMMEDIATE;")); !s)
        return s;
    auto fail = [&](const QString& error) {
        (void)conn.exec(QStringLiteral("ROLLBACK;"));
        return Status::failure(error);
    };
    const auto version = readUserVersion(conn);
    if (!version)
        return fail(version.error());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QList<schema::TableDef> tables = schema::buildTables(now);
    QStringList statements;
    if (*version == 0) {
        for (const schema::TableDef& t : tables + schema::deskTables())
            statements << t.createStatement();
    } else if (*version >= 1 && *version < schema::kVersion) {
        // An old file receives every later step too, so it ends with all the current columns. A file
        // of version 1 gets here only when its tables are those of version 2.
        for (int v = std::max(*version, 2); v < schema::kVersion; ++v)
            statements << schema::upgradeStatements(v, tables);
    }
    for (const QString& statement : std::as_const(statements))
        if (Status s = conn.exec(statement); !s)
            return fail(s.error());
    // Written even when unchanged: the write, and the commit below, show at once whether the file
    // can be written at all.
    if (Status s = conn.exec(QStringLiteral("PRAGMA user_version = %1;").arg(schema::kVersion)); !s)
        return fail(s.error());
    // Indexes speed up the lists; a file whose columns differ (changed by hand) works without them.
    // So do the triggers that keep the reports' stored parts true: without them the reports are
    // read from the books alone.
    for (const QString& index : schema::indexStatements() + schema::triggerStatements()) {
        (void)conn.exec(QStringLiteral("SAVEPOINT idx;"));
        if (conn.exec(index))
            (void)conn.exec(QStringLiteral("RELEASE idx;"));
        else
            (void)conn.exec(QStringLiteral("ROLLBACK TO idx; RELEASE idx;"));
    }
    if (Status s = conn.exec(QStringLiteral("COMMIT;")); !s)
        return fail(s.error());
    return {};
}

} // namespace

LocalDatabase::LocalDatabase(QString path, QObject* parent) : QObject(parent), m_path(std::move(path)) {}

LocalDatabase::~LocalDatabase() = default;

Status LocalDatabase::open()
{
    if (m_openTried)
        return m_openError.isEmpty() ? Status() : Status::failure(m_openError);
    m_openTried = true;
    // Two connections opening a new file at the same moment (the program's and the seed worker's)
    // can find it locked in ways SQLite's busy timeout does not wait out (the switch to WAL, the
    // first read of a file being created): such an attempt is tried again until the timeout.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool busy = false;
        const Status s = openOnce(busy);
        if (s)
            return {};
        m_conn.close();
        if (!busy || waited.elapsed() > kBusyTimeoutMs) {
            m_openError = QStringLiteral("The database %1 cannot be used: %2").arg(QFileInfo(m_path).absoluteFilePath(), s.error());
            return Status::failure(m_openError);
        }
        QThread::msleep(5);
    }
}

Status LocalDatabase::openOnce(bool& busy)
{
    auto failed = [&](const Status& s) {
        // By code where the failing call was the last one, by text where a rollback came after it.
        const int code = m_conn.handle() ? sqlite3_errcode(m_conn.handle()) & 0xff : SQLITE_OK;
        busy = code == SQLITE_BUSY || code == SQLITE_LOCKED
            || s.error().contains(QString::fromLatin1(sqlite3_errstr(SQLITE_BUSY)))
            || s.error().contains(QString::fromLatin1(sqlite3_errstr(SQLITE_LOCKED)));
        return s;
    };
    // SQLite gives the journal files the database file's permissions: a private file keeps all
    // three private.
    if (!QFileInfo::exists(m_path)) {
        QFile created(m_path);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        makePrivateFile(m_path + suffix);
    if (Status s = m_conn.open(m_path); !s)
        return s;
    sqlite3_busy_timeout(m_conn.handle(), kBusyTimeoutMs);
    // Read the version before anything could write to the file: a file of a newer program, or one
    // that is not a database at all, is left exactly as it is.
    const auto version = readUserVersion(m_conn);
    if (!version)
        return failed(Status::failure(version.error()));
    const auto refusal = refusalFor(m_conn, *version);
    if (!refusal)
        return failed(Status::failure(refusal.error()));
    if (!refusal->isEmpty())
        return Status::failure(*refusal);
    // WAL with full sync: a committed charge survives a power cut, and readers never block the writer.
    // A 32 MiB page cache keeps a year of play records in memory for the lists that re-run often.
    if (Status s = m_conn.exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;")); !s)
        return failed(s);
    registerRegexp(m_conn.handle());
    // A file that cannot be written (its permissions, a read-only disk) still opens for reading, so
    // the running plays are shown and their alarms ring; the caller says that nothing can be saved.
    m_readOnly = sqlite3_db_readonly(m_conn.handle(), "main") == 1;
    // A full disk likewise: reading needs no space. What opening would write is left for now and
    // tried again before the next change; until there is space, changes fail and say why.
    m_setupFailure.clear();
    if (Status s = createOrUpgrade(m_conn); !s) {
        const int code = sqlite3_extended_errcode(m_conn.handle()) & 0xff;
        const bool cannotWrite = code == SQLITE_READONLY || code == SQLITE_CANTOPEN
            || s.error().contains(QString::fromLatin1(sqlite3_errstr(SQLITE_READONLY)));
        const bool diskFull
            = code == SQLITE_FULL || s.error().contains(QString::fromLatin1(sqlite3_errstr(SQLITE_FULL)));
        if (!(cannotWrite || diskFull) || *version != schema::kVersion)
            return failed(s);
        if (diskFull)
            m_setupFailure = s.error();
        else
            m_readOnly = true;
    }
    const auto columns = tableColumns(m_conn);
    if (!columns)
        return failed(Status::failure(columns.error()));
    m_missing = schema::missingFrom(*columns);
    return {};
}

void LocalDatabase::retrySetup()
{
    // Outside a transaction only: setting up runs a transaction of its own.
    if (m_setupFailure.isEmpty() || m_depth > 0)
        return;
    if (createOrUpgrade(m_conn))
        m_setupFailure.clear();
}

void LocalDatabase::readFailed(const QString& error)
{
    if (!isSearchPatternError(error))
        emit queryFailed(error);
}

QString LocalDatabase::integrityProblem(const QString& path)
{
    sql::Connection conn;
    if (Status s = conn.open(path); !s)
        return s.error();
    sqlite3_busy_timeout(conn.handle(), kBusyTimeoutMs);
    const auto rows = conn.query(QStringLiteral("PRAGMA quick_check;"));
    if (!rows)
        return rows.error();
    QStringList problems;
    for (const auto& row : *rows)
        if (const QString* text = std::get_if<QString>(&row.first()); text && *text != QLatin1String("ok"))
            problems << *text;
    return problems.join(QLatin1Char('\n'));
}

sql::Connection* LocalDatabase::connection() { return open() ? &m_conn : nullptr; }

QString LocalDatabase::selectSql(const QString& table, const QStringList& columns, const Query& query) const
{
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
    if (!query.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + query.where;
    if (!query.orderBy.isEmpty()) {
        QStringList terms;
        for (const Order& o : query.orderBy)
            terms << o.column + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (query.limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(query.limit);
    return sql;
}

Result<qint64> LocalDatabase::insertValues(const QString& table, const QList<ColumnValue>& values, InsertMode mode)
{
    if (Status s = open(); !s)
        return Result<qint64>::failure(s.error());
    retrySetup();
    const schema::TableDef& def = schema::buildTable(table);
    for (const ColumnValue& v : values)
        if (std::holds_alternative<std::monostate>(v.value))
            return Result<qint64>::failure(QStringLiteral(
                "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted."));
    for (const schema::ColumnDef& c : def.columns) {
        if (c.optionalOnInsert())
            continue;
        const bool present = std::any_of(values.begin(), values.end(), [&](const ColumnValue& v) { return v.column == c.name; });
        if (!present)
            return Result<qint64>::failure(QStringLiteral("This value was required, but isn't present"));
    }
    QStringList columns;
    QStringList marks;
    QList<sql::Value> args;
    for (const ColumnValue& v : values) {
        columns << v.column;
        marks << QStringLiteral("?");
        args << v.value;
    }
    const QString verb = mode == InsertMode::OrIgnore ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ");
    const QString sql = columns.isEmpty() ? verb + table + QStringLiteral(" DEFAULT VALUES")
                                          : verb + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    auto changed = m_conn.run(sql, args);
    if (!changed)
        return Result<qint64>::failure(changed.error());
    if (*changed > 0)
        touched(table);
    return m_conn.lastInsertId();
}

Result<int> LocalDatabase::updateValues(const QString& table, const QList<ColumnValue>& values, const QString& where,
                                        const QList<sql::Value>& args)
{
    if (Status s = open(); !s)
        return Result<int>::failure(s.error());
    retrySetup();
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QList<sql::Value> all;
    for (const ColumnValue& v : values) {
        sets << v.column + QStringLiteral(" = ?");
        all << v.value;
    }
    all << args;
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    auto changed = m_conn.run(sql, all);
    if (changed && *changed > 0)
        touched(table);
    return changed;
}

Result<int> LocalDatabase::remove(const QString& table, const QString& where, const QList<sql::Value>& args)
{
    if (Status s = open(); !s)
        return Result<int>::failure(s.error());
    retrySetup();
    QString sql = QStringLiteral("DELETE FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    auto changed = m_conn.run(sql, args);
    if (changed && *changed > 0)
        touched(table);
    return changed;
}

Result<int> LocalDatabase::write(const QString& table, const QString& sql, const QList<sql::Value>& args)
{
    if (Status s = open(); !s)
        return Result<int>::failure(s.error());
    retrySetup();
    auto changed = m_conn.run(sql, args);
    if (changed && *changed > 0)
        touched(table);
    return changed;
}

Status LocalDatabase::transaction(const std::function<Status()>& body, Durability durability)
{
    if (Status s = open(); !s)
        return s;
    retrySetup();
    const bool outermost = m_depth == 0;
    if (outermost) {
        const bool relax = durability == Durability::Mirror;
        if (relax != m_relaxed) {
            // Outside a transaction only: the setting cannot change inside one.
            const Status set = m_conn.exec(relax ? QStringLiteral("PRAGMA synchronous = NORMAL")
                                                 : QStringLiteral("PRAGMA synchronous = FULL"));
            if (set)
                m_relaxed = relax;
            else if (!relax)
                return set; // never a Full write that would not wait for the disk
        }
    }
    // Set back to Full after a Mirror transaction, however it ended.
    const auto restore = qScopeGuard([this, outermost] {
        if (outermost && m_relaxed && m_conn.exec(QStringLiteral("PRAGMA synchronous = FULL")))
            m_relaxed = false;
    });
    // Built once per depth, so the connection keeps them compiled: a charge nests three levels.
    while (m_transactionSql.size() <= m_depth) {
        const QString savepoint = QStringLiteral("velmo_%1").arg(m_transactionSql.size());
        m_transactionSql.append(m_transactionSql.isEmpty()
                                    ? TransactionSql{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT"),
                                                     QStringLiteral("ROLLBACK")}
                                    : TransactionSql{QStringLiteral("SAVEPOINT ") + savepoint, QStringLiteral("RELEASE ") + savepoint,
                                                     QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(savepoint)});
    }
    // A copy: the body's own transactions may grow the list.
    const TransactionSql statements = m_transactionSql.at(m_depth);
    if (Result<int> begun = m_conn.run(statements.begin); !begun)
        return Status::failure(begun.error());
    ++m_depth;
    Status result = body();
    --m_depth;
    if (result) {
        const Result<int> committed = m_conn.run(statements.commit);
        if (committed) {
            if (outermost)
                notify(std::exchange(m_pending, {}));
            return result;
        }
        result = Status::failure(committed.error());
    }
    // Rare, and two statements at an inner level: run as text.
    (void)m_conn.exec(statements.rollback);
    if (outermost)
        m_pending.clear();
    return result;
}

void LocalDatabase::touched(const QString& table)
{
    ++m_writes[table];
    if (m_depth > 0)
        m_pending.insert(table);
    else
        notify({table});
}

void LocalDatabase::notify(const QSet<QString>& tables)
{
    if (tables.isEmpty())
        return;
    bool any = false;
    for (const QPointer<LiveQuery>& live : std::as_const(m_live)) {
        if (live && tables.contains(live->table())) {
            live->setDirty(true);
            any = true;
        }
    }
    if (any)
        scheduleDelivery();
}

void LocalDatabase::scheduleDelivery()
{
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QMetaObject::invokeMethod(this, &LocalDatabase::deliverDirty, Qt::QueuedConnection);
}

LiveQuery* LocalDatabase::watchTable(const QString& table, QObject* context, std::function<void()> changed)
{
    auto* live = new LiveQuery(table, std::move(changed), context);
    m_live.append(live);
    live->setDirty(true);
    scheduleDelivery();
    return live;
}

void LocalDatabase::deliverDirty()
{
    m_deliveryQueued = false;
    m_live.removeIf([](const QPointer<LiveQuery>& live) { return live.isNull(); });
    // Copy: a delivery may start or end other watches.
    const QList<QPointer<LiveQuery>> live = m_live;
    for (const QPointer<LiveQuery>& q : live) {
        if (q && q->isDirty()) {
            q->setDirty(false);
            q->refresh();
        }
    }
}

} // namespace velmo
