// Re-delivery of the lists over a year of data, as the program reads them (the home screen's and
// the sales page's live queries, the paused plays' and the records page's first page on the
// reading connection, with their cell texts), against the same SQL read with the plain SQLite C
// API into plain structs. The database is made by another process
// (velmo-bench-make-db) in a private temporary folder, so the measured process starts as the program
// does: with a fresh heap that has not already grown to hold a year of records.
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "db/Records.h"
#include "play/PausedFeed.h"
#include "play/RecordsFeed.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace velmo;

namespace {

// Set by main before any benchmark runs.
QString g_benchPath;

const QString& benchPath() { return g_benchPath; }

struct LiveCase {
    const char* table;
    const char* where;
    const char* order;
    int limit;
};

// The live queries (cases 0 and 3); cases 1 and 2 are the pages' own selects, below.
const LiveCase kCases[] = {
    {"record", "time_paused = 0 AND time_up = 0 AND deleted = 0", "end_time ASC", -1},
    {},
    {},
    {"financial", "", "id DESC", -1},
};

// The paused plays' first page and the records page's newest 100, as their lists read them.
PageQuery pageOf(int kind)
{
    return kind == 1 ? pausedPageQuery(QString(), nullptr, ListFeed::kPageRows + 1)
                     : recordsPageQuery(RecordsView(), nullptr, RecordsFeed::kUnsearchedRows);
}

// A list's read on a connection set up as the program's reading connection.
void pageRead(benchmark::State& state)
{
    const int kind = int(state.range(0));
    sql::Connection connection;
    if (const QString error = ReadWorker::openReading(connection, benchPath()); !error.isEmpty())
        qFatal("%s", qPrintable(error));
    qsizetype rows = 0;
    for (auto _ : state) {
        if (kind == 1) {
            const auto lines = RowFeed<PausedLine>::readLines(connection, pageOf(kind));
            rows = lines ? lines->size() : -1;
        } else {
            const auto lines = readRecordsPage(connection, RecordsView(), nullptr, RecordsFeed::kUnsearchedRows);
            rows = lines ? lines->size() : -1;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

Query queryOf(const LiveCase& c)
{
    Query q = Query::filter(QString::fromLatin1(c.where));
    const QString order = QString::fromLatin1(c.order);
    q.orderedBy(order.section(QLatin1Char(' '), 0, 0), order.endsWith(QStringLiteral("DESC")));
    q.limit = c.limit;
    return q;
}

template <class R>
void liveQuery(benchmark::State& state)
{
    const LiveCase& c = kCases[state.range(0)];
    LocalDatabase db(benchPath());
    QObject owner;
    qsizetype rows = 0;
    LiveQuery* live = db.watch<R>(queryOf(c), &owner, [&](const Result<QList<R>>& r) { rows = r->size(); });
    for (auto _ : state)
        live->refresh();
    state.counters["rows"] = double(rows);
}

// The plain C API version: the same statement, every column read into std::string / int64 fields.
void rawQuery(benchmark::State& state)
{
    const int kind = int(state.range(0));
    std::string sql;
    if (kind == 1 || kind == 2) {
        sql = pageOf(kind).sql.toStdString();
    } else {
        const LiveCase& c = kCases[kind];
        const bool isRecord = std::string(c.table) == "record";
        LocalDatabase columnsSource(benchPath());
        const QStringList columns = isRecord ? columnNames<RecordData>() : columnNames<FinancialData>();
        sql = columnsSource.selectSql(QString::fromLatin1(c.table), columns, queryOf(c)).toStdString();
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(benchPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The same cache as the connection that runs it in the program.
    sqlite3_exec(db, kind == 1 || kind == 2 ? "PRAGMA cache_size = -16384;" : "PRAGMA cache_size = -32768;", nullptr,
        nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    struct Cell {
        long long i = 0;
        double d = 0;
        std::string s;
    };
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::vector<Cell>> out;
        sqlite3_reset(stmt);
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<Cell> row(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: row[std::size_t(i)].i = sqlite3_column_int64(stmt, i); break;
                case SQLITE_FLOAT: row[std::size_t(i)].d = sqlite3_column_double(stmt, i); break;
                default:
                    row[std::size_t(i)].s.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                 std::size_t(sqlite3_column_bytes(stmt, i)));
                }
            }
            out.push_back(std::move(row));
        }
        rows = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void liveCase(benchmark::State& state)
{
    switch (state.range(0)) {
    case 1:
    case 2:
        pageRead(state);
        break;
    case 3:
        liveQuery<FinancialData>(state);
        break;
    default:
        liveQuery<RecordData>(state);
    }
}

} // namespace

// 0 running by end time, 1 the paused plays' first page (the latest paused first, 201 rows), 2 the
// records page's newest 100, 3 sales days by id descending.
BENCHMARK(liveCase)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(rawQuery)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("cannot make a temporary folder");
    g_benchPath = dir.filePath(QStringLiteral("db.sqlite"));
    if (QProcess::execute(QStringLiteral(VELMO_BENCH_MAKE_DB), {g_benchPath}) != 0)
        qFatal("%s could not make the database", VELMO_BENCH_MAKE_DB);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
