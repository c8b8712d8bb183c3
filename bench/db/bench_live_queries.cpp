// Re-delivery of the lists' live queries over a year of data, against the same SQL read with the
// plain SQLite C API into plain structs. The database is made by another process
// (velmo-bench-make-db) in a private temporary folder, so the measured process starts as the program
// does: with a fresh heap that has not already grown to hold a year of records.
#include "db/LocalDatabase.h"
#include "db/Records.h"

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

const LiveCase kCases[] = {
    {"record", "time_paused = 0 AND time_up = 0 AND deleted = 0", "end_time ASC", -1},
    {"record", "time_paused = 1", "end_time DESC", -1},
    {"record", "deleted = 0", "start_time DESC", 100},
    {"financial", "", "id DESC", -1},
};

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
    const LiveCase& c = kCases[state.range(0)];
    const bool isRecord = std::string(c.table) == "record";
    LocalDatabase columnsSource(benchPath());
    const QStringList columns = isRecord ? columnNames<RecordData>() : columnNames<FinancialData>();
    Query q = queryOf(c);
    const std::string sql = columnsSource.selectSql(QString::fromLatin1(c.table), columns, q).toStdString();
    sqlite3* db = nullptr;
    sqlite3_open_v2(benchPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -32768;", nullptr, nullptr, nullptr); // same cache as the program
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
    if (state.range(0) == 3)
        liveQuery<FinancialData>(state);
    else
        liveQuery<RecordData>(state);
}

} // namespace

// 0 running by end time, 1 paused by end time descending, 2 kept records by start time (100),
// 3 sales days by id descending.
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
