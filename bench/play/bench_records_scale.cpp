// The records page over years of history: the first page, a search keystroke (a broad and a narrow
// pattern) and a click on the "User" heading, each timed from the action to the rows on screen,
// with the longest stall of the UI thread meanwhile and the process's peak memory; beside each,
// the plain SQLite select of the same first page.
//
//   bench_records_scale [PLAYS...]        (default 10000 100000 1000000)
//
// Each size gets a database of its own in a private temporary folder, made by a child process;
// another fresh process measures it, so that neither the making nor an earlier size's heap shows.
#include "support/BenchDatabase.h"

#include "db/ReadWorker.h"
#include "db/Regexp.h"
#include "play/RecordsFeed.h"
#include "play/screens/RecordsPage.h"
#include "play/screens/RecordsTableModel.h"
#include "startup/Assembly.h"
#include "support/SilentAlarm.h"
#include "widgets/SearchField.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>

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
template <class Action, class Done>
Figure measure(Action action, Done done)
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

// The plain C API's time for the page's first select.
double plainFirstPage(const QString& path, const RecordsView& view)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerRegexp(db);
    const PageQuery q = recordsPageQuery(view, nullptr, RecordsFeed::kPageRows + 1);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (!q.args.isEmpty()) {
        const QByteArray pattern = std::get<QString>(q.args.first()).toUtf8();
        sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    }
    QElapsedTimer clock;
    clock.start();
    long long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sum += sqlite3_column_bytes(st, i);
    const double ms = clock.nsecsElapsed() / 1e6;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum >= 0 ? ms : 0;
}

int measureDatabase(const QString& dataDir, const QString& configDir)
{
    Assembly::Options options;
    options.paths = AppPaths {dataDir, configDir};
    options.seedInBackground = false;
    options.alarm = std::make_unique<test::SilentAlarm>();
    auto app = Assembly::create(std::move(options)).value();
    AppContext& ctx = app->ctx();
    const QString dbPath = AppPaths {dataDir, configDir}.databasePath();

    std::unique_ptr<RecordsPage> page;
    QTableView* table = nullptr;
    const Figure first = measure(
        [&] {
            page = std::make_unique<RecordsPage>(ctx);
            page->resize(1280, 800);
            page->show();
            table = page->findChild<QTableView*>(QStringLiteral("table"));
        },
        [&] { return table->model()->rowCount() > 0; });
    auto* feed = page->findChild<RecordsFeed*>();
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
    int answers = 0;
    QObject::connect(feed, &RecordsFeed::replaced, [&] { ++answers; });

    const auto keystroke = [&](const QString& text) {
        const int before = answers;
        Figure f = measure([&] { search->setText(text); }, [&] { return answers > before; });
        f.ms -= SearchField::kPauseMs; // the pause for typing is not work
        return f;
    };
    const Figure broad = keystroke(QStringLiteral("C"));
    const Figure narrow = keystroke(QStringLiteral("Customer 12"));
    {
        const int before = answers;
        search->clear();
        measure([] {}, [&] { return answers > before; });
    }
    const int before = answers;
    const Figure sort = measure([&] { table->horizontalHeader()->sectionClicked(RecordsTableModel::User); },
                                [&] { return answers > before; });

    RecordsView broadView;
    broadView.search = QStringLiteral("C");
    RecordsView narrowView;
    narrowView.search = QStringLiteral("Customer 12");
    RecordsView byUser;
    byUser.clickHeading(QStringLiteral("sort-record-user"));
    page.reset();
    app.reset();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.3f %.3f %.3f %.3f\n", first.ms, first.stallMs, broad.ms,
                broad.stallMs, narrow.ms, narrow.stallMs, sort.ms, sort.stallMs, usage.ru_maxrss / 1024.0,
                plainFirstPage(dbPath, RecordsView()), plainFirstPage(dbPath, broadView),
                plainFirstPage(dbPath, narrowView), plainFirstPage(dbPath, byUser));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--measure"))
        return measureDatabase(args.at(2), args.at(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("--make")) {
        bench::makeBenchDatabase(args.at(2), args.at(3).toInt());
        return 0;
    }
    QList<int> sizes;
    for (qsizetype i = 1; i < args.size(); ++i)
        sizes.append(args.at(i).toInt());
    if (sizes.isEmpty())
        sizes = {10'000, 100'000, 1'000'000};

    std::printf("%-9s %-24s %-24s %-24s %-24s %-9s %-27s\n", "plays", "first page ms (stall)", "search \"C\" ms (stall)",
                "\"Customer 12\" ms (stall)", "sort User ms (stall)", "peak MiB", "plain first page ms: ∅/C/12/User");
    for (int plays : sizes) {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(data);
        QDir().mkpath(config);
        const QString self = QCoreApplication::applicationFilePath();
        if (QProcess::execute(self, {QStringLiteral("--make"), AppPaths {data, config}.databasePath(), QString::number(plays)}) != 0)
            qFatal("cannot make the database of %d plays", plays);
        QProcess measurer;
        measurer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        measurer.start(self, {QStringLiteral("--measure"), data, config});
        measurer.waitForFinished(-1);
        const QList<QByteArray> f = measurer.readAllStandardOutput().trimmed().split(' ');
        if (f.size() < 13)
            qFatal("the measurement of %d plays failed", plays);
        const auto pair = [&](int i) { return (f.at(i) + " (" + f.at(i + 1) + ")").toStdString(); };
        std::printf("%-9d %-24s %-24s %-24s %-24s %-9s %s / %s / %s / %s\n", plays, pair(0).c_str(), pair(2).c_str(),
                    pair(4).c_str(), pair(6).c_str(), f.at(8).constData(), f.at(9).constData(), f.at(10).constData(),
                    f.at(11).constData(), f.at(12).constData());
        std::fflush(stdout);
    }
    return 0;
}
