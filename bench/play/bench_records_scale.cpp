// The records page over years of history: the first page, then every order in both directions,
// each without a search and with a broad, a rare and an absent search (and the next page where a
// search has one), each timed from the action to the rows in the table, with the longest stall of
// the UI thread meanwhile and the process's peak memory. Beside each answer, the plain SQLite C
// API runs the same statements for the same rows (the name lookup, the count that picks the plan
// and the page's select, read into plain structs), in the same process, interleaved.
//
//   bench_records_scale [--dir=FOLDER] [--runs=N] [PLAYS...]   (default 10000 100000 1000000, 3 runs)
//
// The page opens inside a window that is already up, as in the desk, where the home screen showed
// first; that window's own first show (the process's fonts, its backing store) is timed on a line
// of its own, window-first-show.
//
// Each size gets a database of its own, made by a child process (kept in FOLDER/plays-N for the
// next run when --dir is given); another fresh process measures it, so that neither the making nor
// an earlier size's heap shows. Every figure is the median of the runs.
#include "db/ReadWorker.h"
#include "db/Regexp.h"
#include "play/RecordsFeed.h"
#include "play/screens/RecordsPage.h"
#include "startup/Assembly.h"
#include "support/BenchDatabase.h"
#include "support/SilentAlarm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace velmo;

namespace {

// The longest gap between turns of the UI thread's event loop while it runs.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e6);
            m_sinceLast.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(0.0, m_longest - 1.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

struct Figure {
    double ms = 0;
    double stallMs = 0;
};

// Runs `action`, then the event loop until `done` holds; the time and the longest stall.
template <class Action, class Done> Figure measure(Action action, Done done)
{
    StallMeter meter;
    meter.start();
    QElapsedTimer clock;
    clock.start();
    action();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Figure f {clock.nsecsElapsed() / 1e6, 0};
    // One more turn for the paint the answer asked for.
    QCoreApplication::processEvents();
    f.stallMs = meter.stop();
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The plain C API: the statements of one read of the page, every column of every row read into
// plain structs.
class PlainReader {
public:
    explicit PlainReader(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(m_db, "PRAGMA cache_size = -16384;", nullptr, nullptr, nullptr); // the reading connection's cache
        registerRegexp(m_db);
    }
    ~PlainReader() { sqlite3_close(m_db); }

    // The milliseconds of one read of `view` after `after`, for at most `limit` rows; `rows` gets
    // how many rows the page's select gave.
    double read(const RecordsView& view, const RecordLine* after, int limit, int& rows)
    {
        QElapsedTimer clock;
        clock.start();
        rows = 0;
        if (view.search.trimmed().isEmpty()) {
            rows = int(run(recordsPageQuery(view, after, limit)).size());
            return clock.nsecsElapsed() / 1e6;
        }
        const auto names = run(matchingUsersQuery(view.search));
        if (names.empty() || names[0][1].i == 0)
            return clock.nsecsElapsed() / 1e6;
        const QString users = QString::fromStdString(names[0][0].s);
        SearchPlan plan = SearchPlan::ByName;
        if (recordsSortColumn(view.sortKey) != QLatin1String("user")) {
            const auto largest = run({QStringLiteral("SELECT max(id) FROM record"), {}});
            const qint64 cap = searchPlanCap(limit, largest.empty() ? 0 : largest[0][0].i);
            const auto counted = run(searchCountQuery(users, cap));
            plan = counted[0][0].i < cap ? SearchPlan::ByName : SearchPlan::ByOrder;
        }
        rows = int(run(recordsPageQuery(view, after, limit, users, plan)).size());
        return clock.nsecsElapsed() / 1e6;
    }

private:
    struct Cell {
        long long i = 0;
        double d = 0;
        std::string s;
    };
    using Rows = std::vector<std::vector<Cell>>;

    Rows run(const PageQuery& q)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = q.sql.toUtf8();
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
        for (int i = 0; i < q.args.size(); ++i) {
            const sql::Value& v = q.args.at(i);
            if (const auto* n = std::get_if<qint64>(&v)) {
                sqlite3_bind_int64(st, i + 1, *n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                sqlite3_bind_double(st, i + 1, *d);
            } else if (const auto* text = std::get_if<QString>(&v)) {
                const QByteArray bytes = text->toUtf8();
                sqlite3_bind_text(st, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            }
        }
        Rows out;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                auto& cell = row[std::size_t(i)];
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    cell.i = sqlite3_column_int64(st, i);
                    break;
                case SQLITE_FLOAT:
                    cell.d = sqlite3_column_double(st, i);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    cell.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                        std::size_t(sqlite3_column_bytes(st, i)));
                }
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }

    sqlite3* m_db = nullptr;
};

struct Scenario {
    QString name;
    RecordsView view;
    bool nextPage = false; // the page after the first, rather than the first
};

QList<Scenario> scenarios()
{
    const QList<std::pair<const char*, const char*>> keys = {{"sort-record-startTime", "start"},
        {"sort-record-user", "user"}, {"sort-record-console", "console"}, {"sort-record-timer", "timer"}};
    // Broad: every customer; rare: one of 900 customers; absent: no one.
    const QList<std::pair<const char*, const char*>> searches
        = {{"", "all"}, {"C", "broad"}, {"Customer 899", "rare"}, {"Nobody", "absent"}};
    QList<Scenario> list;
    for (const auto& [key, keyName] : keys) {
        for (bool descending : {true, false}) {
            for (const auto& [search, searchName] : searches) {
                Scenario s;
                s.view.sortKey = QString::fromLatin1(key);
                s.view.descending = descending;
                s.view.search = QString::fromLatin1(search);
                s.name = QStringLiteral("%1-%2/%3")
                             .arg(QLatin1String(keyName), QLatin1String(descending ? "down" : "up"),
                                 QLatin1String(searchName));
                list.append(s);
                if (!s.view.search.isEmpty() && s.view.search != QLatin1String("Nobody")) {
                    s.nextPage = true;
                    s.name += QStringLiteral("/page2");
                    list.append(s);
                }
            }
        }
    }
    return list;
}

int measureDatabase(const QString& dataDir, const QString& configDir, int runs)
{
    Assembly::Options options;
    options.paths = AppPaths {dataDir, configDir};
    options.seedInBackground = false;
    options.alarm = std::make_unique<test::SilentAlarm>();
    auto app = Assembly::create(std::move(options)).value();
    AppContext& ctx = app->ctx();
    const QString dbPath = AppPaths {dataDir, configDir}.databasePath();

    // The desk's window is up and has shown other pages (the home screen) before this one, so
    // the window, its backing store and the process's fonts are there by then: a window with a
    // little text stands for it, timed on its own line, and the page opens inside it.
    std::unique_ptr<QWidget> window;
    const Figure warm = measure(
        [&] {
            window = std::make_unique<QWidget>();
            window->resize(1280, 800);
            auto* layout = new QVBoxLayout(window.get());
            layout->addWidget(new QLabel(QStringLiteral("Velmo Core"), window.get()));
            layout->addWidget(new QLineEdit(window.get()));
            window->show();
        },
        [] { return true; });
    std::printf("window-first-show %.2f %.2f 0 0\n", warm.ms, warm.stallMs);

    std::unique_ptr<RecordsPage> page;
    QTableView* table = nullptr;
    const Figure first = measure(
        [&] {
            page = std::make_unique<RecordsPage>(ctx, window.get());
            page->setGeometry(window->rect());
            page->show();
            page->raise();
            table = page->findChild<QTableView*>(QStringLiteral("table"));
        },
        [&] { return table->model()->rowCount() > 0; });
    std::printf("first-page %.2f %.2f 0 0\n", first.ms, first.stallMs);
    auto* feed = page->findChild<RecordsFeed*>();
    int answers = 0;
    QObject::connect(feed, &RecordsFeed::answered, [&] { ++answers; });
    const auto settle = [&] {
        while (feed->reading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    PlainReader plain(dbPath);

    for (const Scenario& s : scenarios()) {
        std::vector<double> ms, stalls, plainMs;
        int rows = 0;
        int plainRows = 0;
        for (int run = 0; run < runs; ++run) {
            // A view of its own first, so that each run reads from the start.
            RecordsView other = s.view;
            other.descending = !other.descending;
            feed->setView(other);
            settle();
            const auto showView = [&] {
                const int before = answers;
                return measure([&] { feed->setView(s.view); }, [&] { return answers > before && !feed->reading(); });
            };
            Figure f;
            const RecordLine* after = nullptr;
            RecordLine last;
            if (!s.nextPage) {
                f = showView();
            } else {
                showView();
                if (!feed->canFetchMore() || feed->lines().isEmpty())
                    break;
                last = feed->lines().constLast();
                after = &last;
                const int before = answers;
                f = measure([&] { feed->fetchMore(); }, [&] { return answers > before && !feed->reading(); });
            }
            rows = feed->rowCount();
            ms.push_back(f.ms);
            stalls.push_back(f.stallMs);
            // The rows the page asked for: the capped first page without a search, else one page
            // and one row more (which tells whether another page follows).
            const int limit
                = s.view.search.trimmed().isEmpty() ? RecordsFeed::kUnsearchedRows : RecordsFeed::kPageRows + 1;
            plainMs.push_back(plain.read(s.view, after, limit, plainRows));
        }
        if (ms.empty())
            continue;
        std::printf("%s %.2f %.2f %.2f %d\n", qPrintable(s.name), median(ms), median(stalls), median(plainMs), rows);
        std::fflush(stdout);
    }
    page.reset();
    app.reset();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak-MiB %.1f 0 0 0\n", usage.ru_maxrss / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--measure"))
        return measureDatabase(args.at(2), args.at(3), args.at(4).toInt());
    if (args.size() == 4 && args.at(1) == QLatin1String("--make")) {
        bench::makeBenchDatabase(args.at(2), args.at(3).toInt());
        return 0;
    }
    QList<int> sizes;
    QString keep;
    int runs = 3;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i).startsWith(QLatin1String("--dir=")))
            keep = args.at(i).mid(6);
        else if (args.at(i).startsWith(QLatin1String("--runs=")))
            runs = std::max(1, args.at(i).mid(7).toInt());
        else
            sizes.append(args.at(i).toInt());
    }
    if (sizes.isEmpty())
        sizes = {10'000, 100'000, 1'000'000};

    std::printf(
        "%-9s %-28s %10s %10s %10s %8s %6s\n", "plays", "view", "answer ms", "stall ms", "plain ms", "ratio", "rows");
    QTemporaryDir scratch;
    for (int plays : sizes) {
        const QString base = (keep.isEmpty() ? scratch.path() : keep) + QStringLiteral("/plays-%1").arg(plays);
        const QString data = base + QStringLiteral("/data");
        const QString config = base + QStringLiteral("/config");
        QDir().mkpath(data);
        QDir().mkpath(config);
        const QString self = QCoreApplication::applicationFilePath();
        const QString dbPath = AppPaths {data, config}.databasePath();
        if (!QFileInfo::exists(dbPath)
            && QProcess::execute(self, {QStringLiteral("--make"), dbPath, QString::number(plays)}) != 0)
            qFatal("cannot make the database of %d plays", plays);
        QProcess measurer;
        measurer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        measurer.start(self, {QStringLiteral("--measure"), data, config, QString::number(runs)});
        measurer.waitForFinished(-1);
        for (const QByteArray& line : measurer.readAllStandardOutput().trimmed().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() < 5)
                continue;
            const double answer = f.at(1).toDouble();
            const double plainMs = f.at(3).toDouble();
            const QByteArray ratio = plainMs > 0 ? QByteArray::number(answer / plainMs, 'f', 2) : QByteArray("-");
            std::printf("%-9d %-28s %10s %10s %10s %8s %6s\n", plays, f.at(0).constData(), f.at(1).constData(),
                f.at(2).constData(), f.at(3).constData(), ratio.constData(), f.size() > 4 ? f.at(4).constData() : "");
        }
        std::fflush(stdout);
    }
    return 0;
}
