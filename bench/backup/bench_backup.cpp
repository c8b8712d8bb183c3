// The desk's backup of a big database against a plain `sqlite3 .backup` of the same file, run in
// turns in one process so the machine's load falls on both alike.
//   bench_backup [DATABASE [ROUNDS]]   (default /tmp/backup/bench-1m.sqlite, made once: 1M plays, 20 running)
// The UI thread meanwhile runs a 1 ms timer that redraws 20 countdown texts and writes a charge
// every 100 ms on a connection set up like the desk's. Reports per round:
// - the longest gap of that event loop with the worker idle for 10 s (what the machine makes alone);
// - the desk's backup (copy in steps on the backup worker, then its check) with the longest gap,
//   the longest charge, and every gap over 16 ms with the worker's phase then (0 counting the
//   live tables, 1 copying, 2 syncing the copy, 3 checking it, 4 hashing and renaming);
// - `sqlite3 .backup`, and `sqlite3 .backup` followed by `PRAGMA integrity_check` of the copy (what
//   a verified plain backup costs), with the longest gap during that check;
// - the desk's restore (on the worker, into a copy of the file) with its longest gap, the first
//   charge on the restored file, and `sqlite3 .restore`;
// - the quick check of the live file after a start (on the worker) with its longest gap;
// then the medians and their ratios.

#include "backup/BackupWorker.h"
#include "backup/DatabaseRestore.h"
#include "backup/OnlineBackup.h"
#include "core/DateTime.h"
#include "db/LocalDatabase.h"
#include "db/Sqlite.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>

using namespace velmo;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values[values.size() / 2];
}

void removeDatabase(const QString& file)
{
    for (const QString& suffix :
        {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
    QFile::remove(BackupRecord::recordPathFor(file));
}

// Seconds `sqlite3 ARGS` takes; negative when it failed.
double sqliteCli(const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), args);
    if (!cli.waitForFinished(-1) || cli.exitCode() != 0)
        return -1.0;
    return timer.nsecsElapsed() / 1e9;
}

// What the UI thread saw while a job ran on the worker.
struct UiLoad {
    double longestGapMs = 0.0; // between two turns of the event loop
    double longestChargeMs = 0.0; // one charge's write (its commit waits for the disk)
    int charges = 0;
    int failedCharges = 0;
    QStringList longGaps; // every gap over 16 ms: when, how long, the charge's part, the worker's phase
};

// Runs the UI thread's event loop as the desk would while `done` is false: a 1 ms timer that
// redraws 20 countdown texts, and a charge written every 100 ms on a connection set up like the
// desk's own (WAL, full sync, the same busy timeout). `phase` says what the worker is doing.
UiLoad keepUiBusy(QCoreApplication& app, const QString& live, const QElapsedTimer& since,
    const std::function<bool()>& done, const std::function<int()>& phase)
{
    UiLoad load;
    sql::Connection desk;
    (void)desk.open(live);
    sqlite3_busy_timeout(desk.handle(), 10'000);
    (void)desk.exec(
        QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;"));
    QElapsedTimer gap;
    gap.start();
    QElapsedTimer sinceCharge;
    sinceCharge.start();
    qint64 lastChargeNs = 0;
    QStringList countdowns(20);
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const qint64 gapNs = gap.nsecsElapsed();
        load.longestGapMs = std::max(load.longestGapMs, gapNs / 1e6);
        if (gapNs > 16'000'000)
            load.longGaps << QStringLiteral("%1 ms at %2 s (charge %3 ms, phase %4)")
                                 .arg(gapNs / 1e6, 0, 'f', 1)
                                 .arg(since.elapsed() / 1e3, 0, 'f', 2)
                                 .arg(lastChargeNs / 1e6, 0, 'f', 1)
                                 .arg(phase());
        gap.restart();
        lastChargeNs = 0;
        const qint64 now = since.elapsed();
        for (int i = 0; i < countdowns.size(); ++i)
            countdowns[i] = QStringLiteral("%1:%2")
                                .arg((3600 - now / 1000 - i) / 60)
                                .arg((3600 - now / 1000) % 60, 2, 10, QLatin1Char('0'));
        if (sinceCharge.elapsed() >= 100) {
            sinceCharge.restart();
            QElapsedTimer charge;
            charge.start();
            if (!desk.exec(QStringLiteral("INSERT INTO financial (money, date) VALUES ('1.0', 'bench')")))
                ++load.failedCharges;
            ++load.charges;
            lastChargeNs = charge.nsecsElapsed();
            load.longestChargeMs = std::max(load.longestChargeMs, lastChargeNs / 1e6);
        }
    });
    tick.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick.stop();
    return load;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString live = args.value(1, QStringLiteral("/tmp/backup/bench-1m.sqlite"));
    const int rounds = args.value(2, QStringLiteral("3")).toInt();
    QDir().mkpath(QFileInfo(live).absolutePath());
    if (!QFileInfo::exists(live)) {
        std::printf("making %s (1,000,000 plays, 20 running)...\n", qPrintable(live));
        std::fflush(stdout);
        bench::makeBenchDatabase(live, 1'000'000, 20);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        std::printf("the sqlite3 program is not installed: no baseline\n");
        return 1;
    }
    const QString work = QFileInfo(live).absolutePath() + QStringLiteral("/bench-work");
    QDir().mkpath(work);
    const QString deskCopy = work + QStringLiteral("/desk.sqlite");
    const QString cliCopy = work + QStringLiteral("/cli.sqlite");
    const QString restored = work + QStringLiteral("/restored.sqlite");
    std::printf("database %s, %.1f MB\n", qPrintable(live), QFileInfo(live).size() / 1e6);

    QList<double> deskBackup, cliBackup, cliVerified, deskRestore, cliRestore, stalls, restoreStalls, firstCharges,
        quickStalls, idleStalls, cliStalls;
    BackupWorker worker;
    for (int round = 1; round <= rounds; ++round) {
        // The same UI load with the worker idle: the gaps the machine makes on its own.
        QElapsedTimer idle;
        idle.start();
        const UiLoad idleLoad = keepUiBusy(
            app, live, idle, [&] { return idle.elapsed() >= 10'000; }, [] { return 0; });
        std::printf(
            "round %d: worker idle for 10 s: longest UI gap %.1f ms, longest charge %.1f ms, %lld gaps over 16 ms\n",
            round, idleLoad.longestGapMs, idleLoad.longestChargeMs, static_cast<long long>(idleLoad.longGaps.size()));
        idleStalls << idleLoad.longestGapMs;

        // The desk's backup, on the worker, while the UI thread goes on. The worker tells which
        // phase it is in, so a long gap can be put down to what the worker was doing meanwhile.
        removeDatabase(deskCopy);
        std::optional<Result<BackupRecord>> made;
        std::atomic<int> phase {0};
        std::array<std::atomic<qint64>, 8> phaseAt {};
        QElapsedTimer timer;
        timer.start();
        worker.post(&app, [&](const CopySteps& workerSteps) -> std::function<void()> {
            CopySteps steps = workerSteps;
            steps.running = [&phase, &phaseAt, &timer, &workerSteps](sqlite3* db) {
                const int p = phase.fetch_add(1);
                if (p < int(phaseAt.size()))
                    phaseAt[p].store(timer.elapsed());
                workerSteps.running(db);
            };
            auto r = OnlineBackup::make(
                live, deskCopy, BackupKind::Scheduled, DateTime::fromSeconds(1'800'000'000), steps);
            return [&made, r = std::move(r)] { made = r; };
        });
        const UiLoad load = keepUiBusy(
            app, live, timer, [&] { return bool(made); }, [&] { return phase.load(); });
        const double deskSeconds = timer.nsecsElapsed() / 1e9;
        if (!*made) {
            std::printf("the desk's backup failed: %s\n", qPrintable(made->error()));
            return 1;
        }
        // The plain baselines of the same file: a bare copy, and a copy checked as the desk checks
        // its own (what a verified plain backup costs).
        removeDatabase(cliCopy);
        const double cliSeconds = sqliteCli({live, QStringLiteral(".backup '%1'").arg(cliCopy)});
        // Its check runs with the same UI load meanwhile: a process as busy as the desk's worker.
        QProcess cliCheck;
        QElapsedTimer checkTimer;
        checkTimer.start();
        cliCheck.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), cliCopy, QStringLiteral("PRAGMA integrity_check;")});
        if (!cliCheck.waitForStarted(-1)) {
            std::printf("sqlite3 does not start\n");
            return 1;
        }
        const UiLoad cliLoad = keepUiBusy(
            app, live, checkTimer, [&] { return cliCheck.state() == QProcess::NotRunning; }, [] { return 0; });
        const double cliCheckSeconds = checkTimer.nsecsElapsed() / 1e9;

        // Restores into a live copy, on the worker while the UI thread goes on: the desk's (checked
        // again, one transaction), then sqlite3's.
        removeDatabase(restored);
        QFile::copy(live, restored);
        std::optional<Status> restoredStatus;
        timer.restart();
        worker.post(&app, [&](const CopySteps& steps) -> std::function<void()> {
            Status s = DatabaseRestore::restore(restored, **made, work, steps);
            return [&restoredStatus, s = std::move(s)] { restoredStatus = s; };
        });
        const UiLoad restoreLoad = keepUiBusy(
            app, live, timer, [&] { return bool(restoredStatus); }, [] { return 0; });
        const double deskRestoreSeconds = timer.nsecsElapsed() / 1e9;
        if (!*restoredStatus) {
            std::printf("the desk's restore failed: %s\n", qPrintable(restoredStatus->error()));
            return 1;
        }
        // The desk's first charge on the restored file: it must not be the one that moves the
        // restored pages from the write-ahead log into the file.
        double firstChargeMs = 0.0;
        {
            sql::Connection after;
            (void)after.open(restored);
            sqlite3_busy_timeout(after.handle(), 10'000);
            (void)after.exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"));
            QElapsedTimer charge;
            charge.start();
            (void)after.exec(QStringLiteral("INSERT INTO financial (money, date) VALUES ('1.0', 'bench')"));
            firstChargeMs = charge.nsecsElapsed() / 1e6;
        }
        const double cliRestoreSeconds = sqliteCli({restored, QStringLiteral(".restore '%1'").arg(cliCopy)});

        // The quick check of the live database after a start, on the worker, while the desk charges.
        std::optional<QString> quickProblem;
        timer.restart();
        worker.post(&app, [&](const CopySteps&) -> std::function<void()> {
            QString problem = LocalDatabase::integrityProblem(live);
            return [&quickProblem, problem] { quickProblem = problem; };
        });
        const UiLoad quickLoad = keepUiBusy(
            app, live, timer, [&] { return bool(quickProblem); }, [] { return 0; });
        const double quickSeconds = timer.nsecsElapsed() / 1e9;

        std::printf(
            "round %d: backup desk %.2f s (longest UI gap %.1f ms, longest charge %.1f ms, %d charges, %d failed), "
            "sqlite3 .backup %.2f s, .backup + integrity_check %.2f s; restore desk %.2f s (longest UI gap %.1f ms), "
            "sqlite3 .restore %.2f s\n",
            round, deskSeconds, load.longestGapMs, load.longestChargeMs, load.charges, load.failedCharges, cliSeconds,
            cliSeconds + cliCheckSeconds, deskRestoreSeconds, restoreLoad.longestGapMs, cliRestoreSeconds);
        std::printf(
            "  during sqlite3's integrity_check: longest UI gap %.1f ms, longest charge %.1f ms, %lld gaps over "
            "16 ms\n",
            cliLoad.longestGapMs, cliLoad.longestChargeMs, static_cast<long long>(cliLoad.longGaps.size()));
        std::printf(
            "  first charge after the restore %.1f ms; quick check after start %.2f s (longest UI gap %.1f ms)%s\n",
            firstChargeMs, quickSeconds, quickLoad.longestGapMs, quickProblem->isEmpty() ? "" : " FOUND DAMAGE");
        std::printf("  worker phases begin at (s):");
        for (int p = 0; p < phase.load() && p < int(phaseAt.size()); ++p)
            std::printf(" %d: %.2f", p + 1, phaseAt[p].load() / 1e3);
        std::printf("\n");
        std::printf("  %lld gaps over 16 ms during the backup\n", static_cast<long long>(load.longGaps.size()));
        for (const QString& g : load.longGaps)
            std::printf("  backup gap %s\n", qPrintable(g));
        for (const QString& g : restoreLoad.longGaps)
            std::printf("  restore gap %s\n", qPrintable(g));
        for (const QString& g : quickLoad.longGaps)
            std::printf("  quick check gap %s\n", qPrintable(g));
        std::fflush(stdout);
        deskBackup << deskSeconds;
        cliBackup << cliSeconds;
        cliVerified << cliSeconds + cliCheckSeconds;
        deskRestore << deskRestoreSeconds;
        cliRestore << cliRestoreSeconds;
        stalls << load.longestGapMs;
        restoreStalls << restoreLoad.longestGapMs;
        firstCharges << firstChargeMs;
        quickStalls << quickLoad.longestGapMs;
        cliStalls << cliLoad.longestGapMs;
    }
    std::printf(
        "median: backup desk %.2f s / sqlite3 .backup %.2f s = %.2fx, / .backup + integrity_check %.2f s = %.2fx; "
        "longest UI gap %.1f ms (worst %.1f ms); restore desk %.2f s / sqlite3 %.2f s = %.2fx "
        "(longest UI gap %.1f ms, worst %.1f ms); first charge after the restore %.1f ms (worst %.1f ms); "
        "quick check after start: longest UI gap %.1f ms (worst %.1f ms); worker idle: longest UI gap %.1f ms "
        "(worst %.1f ms); during sqlite3's integrity_check: longest UI gap %.1f ms (worst %.1f ms)\n",
        median(deskBackup), median(cliBackup), median(deskBackup) / median(cliBackup), median(cliVerified),
        median(deskBackup) / median(cliVerified), median(stalls), *std::max_element(stalls.begin(), stalls.end()),
        median(deskRestore), median(cliRestore), median(deskRestore) / median(cliRestore), median(restoreStalls),
        *std::max_element(restoreStalls.begin(), restoreStalls.end()), median(firstCharges),
        *std::max_element(firstCharges.begin(), firstCharges.end()), median(quickStalls),
        *std::max_element(quickStalls.begin(), quickStalls.end()), median(idleStalls),
        *std::max_element(idleStalls.begin(), idleStalls.end()), median(cliStalls),
        *std::max_element(cliStalls.begin(), cliStalls.end()));
    for (const QString& f : {deskCopy, cliCopy, restored})
        removeDatabase(f);
    return 0;
}
