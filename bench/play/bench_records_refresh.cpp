// The records page after a write, over a year of data: one charge written, then the page reads its
// rows again and the changed row is painted. Against the same write and the same select on the
// plain SQLite C API, read into plain structs.
//
//   bench_records_refresh [--plays=N] [--dir=FOLDER] [benchmark flags]
//
// The database of N plays (default 100000) is made once in FOLDER (kept for the next run) or in a
// private temporary folder. Every write, of either side and in any run, writes a cost no earlier
// write wrote, so each one changes its row: repetitions and interleaving never wait for an answer
// that cannot come.
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/RecordsFeed.h"
#include "play/screens/RecordsPage.h"
#include "startup/Assembly.h"
#include "support/BenchDatabase.h"
#include "support/SilentAlarm.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace velmo;

namespace {

// Set by main before any benchmark runs.
int g_plays = 100'000;
QString g_dir;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

AppPaths benchPaths()
{
    static const AppPaths paths = [] {
        const QString base = g_dir.isEmpty() ? folder().path() : g_dir + QStringLiteral("/plays-%1").arg(g_plays);
        AppPaths p {base + QStringLiteral("/data"), base + QStringLiteral("/config")};
        QDir().mkpath(p.dataDir);
        QDir().mkpath(p.configDir);
        if (!QFileInfo::exists(p.databasePath()))
            bench::makeBenchDatabase(p.databasePath(), g_plays);
        return p;
    }();
    return paths;
}

// The ten rows at the top of the page (the newest starts), which are on screen: a write to one
// of them is painted. Over a million plays the running ones are not all among them.
qint64 topRow(long long n)
{
    static const std::vector<qint64> ids = [] {
        std::vector<qint64> found;
        sqlite3* db = nullptr;
        sqlite3_open_v2(benchPaths().databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM record WHERE deleted = 0 ORDER BY start_time DESC, id DESC LIMIT 10", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            found.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (found.empty())
            qFatal("the benchmark database has no records");
        return found;
    }();
    return ids[std::size_t(n) % ids.size()];
}

// A cost never written before by either side, in this process or an earlier one over the same
// kept file: each write changes its row.
double freshCost()
{
    static long long written = QDateTime::currentMSecsSinceEpoch() * 1'000;
    return double(++written) + 0.5;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void recordsPageRefresh(benchmark::State& state)
{
    Assembly::Options options;
    options.paths = benchPaths();
    options.seedInBackground = false;
    options.alarm = std::make_unique<test::SilentAlarm>();
    auto app = Assembly::create(std::move(options)).value();
    AppContext* ctx = &app->ctx();
    RecordsPage page(*ctx);
    page.resize(1280, 800);
    const bool shown = qEnvironmentVariableIsEmpty("BENCH_HIDDEN");
    if (shown)
        page.show();
    auto* table = page.findChild<QTableView*>(QStringLiteral("table"));
    auto* feed = page.findChild<RecordsFeed*>();
    PaintCounter painted(table->viewport());
    while (table->model()->rowCount() == 0)
        QCoreApplication::processEvents();
    int answers = 0;
    int changes = 0;
    QObject::connect(feed, &RecordsFeed::answered, [&] { ++answers; });
    QObject::connect(feed, &RecordsFeed::rowsChanged, [&] { ++changes; });
    QObject::connect(feed, &RecordsFeed::replaced, [&] { ++changes; });
    static qint64 n = 0;
    for (auto _ : state) {
        RecordCompanion charge;
        charge.timeCost = freshCost();
        const int answered = answers;
        const int changed = changes;
        const int paints = painted.paints;
        (void)ctx->db().update(charge, QStringLiteral("id = ?"), {topRow(n++)});
        // The page reads again on its reading connection; every read answers, changed or not.
        while (answers == answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (changes == changed)
            state.SkipWithError("the write changed no row of the page");
        // The time ends with the changed row painted.
        while (shown && changes != changed && painted.paints == paints)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["rows"] = double(table->model()->rowCount());
}

void rawRefresh(benchmark::State& state)
{
    // The page's own select: the same rows and columns.
    const std::string select =
        recordsPageQuery(RecordsView(), nullptr, RecordsFeed::kUnsearchedRows).sql.toStdString();
    sqlite3* db = nullptr;
    sqlite3_open_v2(benchPaths().databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "UPDATE record SET time_cost = ? WHERE id = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(db, select.c_str(), -1, &query, nullptr);
    struct Cell {
        long long i = 0;
        double d = 0;
        std::string s;
    };
    long long k = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(update);
        sqlite3_bind_double(update, 1, freshCost());
        sqlite3_bind_int64(update, 2, topRow(k++));
        sqlite3_step(update);
        std::vector<std::vector<Cell>> out;
        sqlite3_reset(query);
        const int n = sqlite3_column_count(query);
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::vector<Cell> row(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                auto& cell = row[std::size_t(i)];
                switch (sqlite3_column_type(query, i)) {
                case SQLITE_INTEGER: cell.i = sqlite3_column_int64(query, i); break;
                case SQLITE_FLOAT: cell.d = sqlite3_column_double(query, i); break;
                default:
                    cell.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(query, i)),
                                  std::size_t(sqlite3_column_bytes(query, i)));
                }
            }
            out.push_back(std::move(row));
        }
        rows = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(update);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(recordsPageRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(rawRefresh)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Our own flags first; Google Benchmark refuses flags it does not know.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--plays="))
            g_plays = arg.mid(8).toInt();
        else if (arg.startsWith("--dir="))
            g_dir = QString::fromLocal8Bit(arg.mid(6));
        else
            rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    argv = rest.data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
