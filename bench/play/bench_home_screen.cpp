// The home screen with 100 running tiles, left alone for a while (60 s unless a number of seconds
// is given; a second number changes the count of tiles): CPU time of the whole process and its peak resident memory, measured after the screen
// is built so the figures are those of the counting, plus the build itself.
#include "core/AccountProvider.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "media/AlarmPlayer.h"
#include "net/HttpConnectivityCheck.h"
#include "play/CountdownTicker.h"
#include "play/PlayCloud.h"
#include "play/PlayServices.h"
#include "play/screens/HomeScreen.h"
#include "play/screens/PlayScreens.h"
#include "shell/AppRoot.h"
#include "shell/Navigator.h"
#include "shell/PageRegistry.h"
#include "startup/Assembly.h"
#include "startup/Entry.h"
#include "support/Fixtures.h"
#include "support/SilentAlarm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace velmo;

namespace {

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssKiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void addRunningPlays(LocalDatabase& db, const Clock& clock, int count)
{
    test::Prices prices;
    prices.thirtyMinute = prices.noble = prices.uprising = prices.worrier = prices.masterChief = prices.predator
        = QStringLiteral("10");
    (void)test::addConsoleType(db, QStringLiteral("PS5"), clock.now(), prices);
    (void)db.transaction([&]() -> Status {
        for (int i = 0; i < count; ++i) {
            const QString console = QStringLiteral("Console %1").arg(i + 1, 3, 10, QLatin1Char('0'));
            (void)test::addConsole(db, console, QStringLiteral("PS5"), clock.now(), QStringLiteral("Busy"));
            RecordCompanion r;
            r.user = QStringLiteral("Guest");
            r.console = console;
            // Ends spread over the next hours, none within the measurement.
            r.timeRemaining = r.timePurchased = timeofday::make(2 + i / 30, i % 60);
            r.startTime = clock.now();
            r.endTime = clock.now() + std::chrono::minutes(120 + i * 3);
            r.canDeleteRecord = true;
            r.timer = QStringLiteral("Timer");
            r.timePurchasedList = QString();
            r.multiplayer = i % 2 == 0;
            r.micSupport = i % 3 == 0;
            r.timePaused = r.timeUp = r.moneyAdded = r.bonus = r.deleted = false;
            (void)db.insert(r);
        }
        return {};
    });
}

} // namespace

int main(int argc, char** argv)
{
    prepareDisplay();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // A second argument changes the number of tiles (0 gives the empty screen, for comparison).
    const int kTiles = argc > 2 ? std::max(0, std::atoi(argv[2])) : 100;

    QTemporaryDir dir;
    Assembly::Options options;
    AppPaths paths;
    paths.dataDir = dir.path() + QStringLiteral("/data");
    paths.configDir = dir.path() + QStringLiteral("/config");
    QDir().mkpath(paths.dataDir);
    QDir().mkpath(paths.configDir);
    options.paths = paths;
    options.seedInBackground = false;
    options.alarm = std::make_unique<test::SilentAlarm>();
    options.account = std::make_unique<FixedAccount>(QStringLiteral("bench"));
    auto created = Assembly::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "context: %s\n", qPrintable(created.error()));
        return 1;
    }
    std::unique_ptr<Assembly> assembled = std::move(created).value();
    AppContext* ctx = &assembled->ctx();
    // BENCH_CONNECTIVITY_URL points the connectivity check at another address (say a local web
    // server), to measure the check as it is where the cloud answers rather than where no name
    // resolves.
    if (const QString url = qEnvironmentVariable("BENCH_CONNECTIVITY_URL"); !url.isEmpty())
        ctx->setConnectivityCheck(std::make_unique<HttpConnectivityCheck>(ctx->http(), QUrl(url)));
    addRunningPlays(ctx->db(), ctx->clock(), kTiles);

    const double cpuStart = cpuSeconds();
    QElapsedTimer built;
    built.start();
    QMainWindow window;
    window.resize(1280, 800);
    auto* root = new AppRoot(*ctx, assembled->pages(), &window);
    window.setCentralWidget(root);
    window.show();
    HomeScreen* home = nullptr;
    while (built.elapsed() < 10000) {
        app.processEvents(QEventLoop::AllEvents, 50);
        home = qobject_cast<HomeScreen*>(root->navigator()->entryWidget(0));
        if (home && home->tiles().size() == kTiles)
            break;
    }
    if (!home || home->tiles().size() != kTiles) {
        std::fprintf(stderr, "the home screen did not show %d tiles\n", kTiles);
        return 1;
    }
    const double buildMs = double(built.elapsed());
    const double cpuBuilt = cpuSeconds();
    const qint64 wakeUpsBefore = home->ticker().wakeUps();

    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QElapsedTimer wall;
    wall.start();
    app.exec();
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    const double cpuCounting = cpuSeconds() - cpuBuilt;

    std::printf("home screen, %d tiles: built in %.0f ms (%.3f s CPU)\n", kTiles, buildMs, cpuBuilt - cpuStart);
    std::printf("counting for %.1f s: %.3f s CPU = %.2f %% of one core, %lld ticker wake-ups\n", wallSeconds,
        cpuCounting, 100.0 * cpuCounting / wallSeconds,
        static_cast<long long>(home->ticker().wakeUps() - wakeUpsBefore));
    std::printf("peak resident memory: %.1f MiB\n", double(peakRssKiB()) / 1024.0);
    return 0;
}
