// The desk's backup of a big database against a plain `sqlite3 .backup` of the same file, run in
// turns in one process so the machine's load falls on both alike.
//   bench_backup [DATABASE [ROUNDS]]   (default /tmp/backup/bench-1m.sqlite, made once: 1M plays, 20 running)
// Reports per round: the desk's backup (copy in steps on the backup worker, then its check), the
// longest gap of the UI thread's event loop while it runs (a 1 ms timer that also redraws 20
// countdown texts, and a charge written every 100 ms), `sqlite3 .backup`, the desk's restore
// (one transaction into a live copy) and `sqlite3 .restore`; then the medians and their ratios.

#include "support/BenchDatabase.h"
#include "backup/BackupWorker.h"
#include "backup/DatabaseRestore.h"
#include "backup/OnlineBackup.h"
#include "core/DateTime.h"
#include "db/Sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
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

    QList<double> deskBackup, cliBackup, deskRestore, cliRestore, stalls;
    BackupWorker worker;
    for (int round = 1; round <= rounds; ++round) {
        // The desk's backup, on the worker, while the UI thread goes on.
        removeDatabase(deskCopy);
        std::optional<Result<BackupRecord>> made;
        QElapsedTimer timer;
        timer.start();
        worker.post(&app, [&](const CopySteps& steps) -> std::function<void()> {
            auto r = OnlineBackup::make(live, deskCopy, BackupKind::Scheduled, DateTime::fromSeconds(1'800'000'000), steps);
            return [&made, r = std::move(r)] { made = r; };
        });
        sql::Connection desk;
        (void)desk.open(live);
        qint64 longestGapNs = 0;
        QElapsedTimer gap;
        gap.start();
        QElapsedTimer sinceCharge;
        sinceCharge.start();
        QStringList countdowns(20);
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &app, [&] {
            longestGapNs = std::max(longestGapNs, gap.nsecsElapsed());
            gap.restart();
            const qint64 now = timer.elapsed();
            for (int i = 0; i < countdowns.size(); ++i)
                countdowns[i] = QStringLiteral("%1:%2").arg((3600 - now / 1000 - i) / 60).arg((3600 - now / 1000) % 60, 2, 10, QLatin1Char('0'));
            if (sinceCharge.elapsed() >= 100) {
                sinceCharge.restart();
                (void)desk.run(QStringLiteral("INSERT INTO financial (money, date) VALUES ('1.0', 'bench')"));
            }
        });
        tick.start();
        while (!made)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        tick.stop();
        desk.close();
        const double deskSeconds = timer.nsecsElapsed() / 1e9;
        if (!*made) {
            std::printf("the desk's backup failed: %s\n", qPrintable(made->error()));
            return 1;
        }
        // The plain baseline of the same file.
        removeDatabase(cliCopy);
        const double cliSeconds = sqliteCli({live, QStringLiteral(".backup '%1'").arg(cliCopy)});

        // Restores into a live copy: the desk's (checked again, one transaction), then sqlite3's.
        removeDatabase(restored);
        QFile::copy(live, restored);
        timer.restart();
        const Status s = DatabaseRestore::restore(restored, **made, work);
        const double deskRestoreSeconds = timer.nsecsElapsed() / 1e9;
        if (!s) {
            std::printf("the desk's restore failed: %s\n", qPrintable(s.error()));
            return 1;
        }
        const double cliRestoreSeconds = sqliteCli({restored, QStringLiteral(".restore '%1'").arg(cliCopy)});

        std::printf("round %d: backup desk %.2f s (longest UI gap %.1f ms), sqlite3 .backup %.2f s; "
                    "restore desk %.2f s, sqlite3 .restore %.2f s\n",
            round, deskSeconds, longestGapNs / 1e6, cliSeconds, deskRestoreSeconds, cliRestoreSeconds);
        std::fflush(stdout);
        deskBackup << deskSeconds;
        cliBackup << cliSeconds;
        deskRestore << deskRestoreSeconds;
        cliRestore << cliRestoreSeconds;
        stalls << longestGapNs / 1e6;
    }
    std::printf("median: backup desk %.2f s / sqlite3 %.2f s = %.2fx; longest UI gap %.1f ms (worst %.1f ms); "
                "restore desk %.2f s / sqlite3 %.2f s = %.2fx\n",
        median(deskBackup), median(cliBackup), median(deskBackup) / median(cliBackup), median(stalls),
        *std::max_element(stalls.begin(), stalls.end()), median(deskRestore), median(cliRestore),
        median(deskRestore) / median(cliRestore));
    for (const QString& f : {deskCopy, cliCopy, restored})
        removeDatabase(f);
    return 0;
}
