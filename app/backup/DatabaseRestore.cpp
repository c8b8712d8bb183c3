/*
 * Replaces the live database's content with a backup's, and works out beforehand what that would
 * lose. A restore first decides whether the backup is fit to use, then picks the file to read from
 * (the backup, or an upgraded scratch copy), and only then opens the live file and copies pages
 * into it. Refusals before the copy leave the live file unwritten. The loss figures come from
 * separate read-only counts, and the question's wording is built from those figures alone.
 */
#include "DatabaseRestore.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace velmo {
namespace {

constexpr int kBusyTimeoutMs = 10'000;

// Closes its connection on every return path. A handle that was never opened is null, which
// SQLite's close accepts as a no-op.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

// A failed open usually still yields a connection that carries the error text, so `h.db` is kept
// for `error()` and closed by the Handle.
bool open(Handle& h, const QString& path, int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h.db, flags, nullptr);
    if (h.db)
        sqlite3_busy_timeout(h.db, kBusyTimeoutMs);
    return rc == SQLITE_OK;
}

// Runs a one-row select with `since` bound to ?1. False means it could not be prepared or gave no
// row; `out` and `sum` are then untouched.
bool scalar(sqlite3* db, const char* sql, qint64 since, sqlite3_int64& out, double* sum = nullptr)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(st, 1, since);
    const bool ok = sqlite3_step(st) == SQLITE_ROW;
    if (ok) {
        out = sqlite3_column_int64(st, 0);
        if (sum)
            *sum = sqlite3_column_double(st, 1);
    }
    sqlite3_finalize(st);
    return ok;
}

} // namespace

Status DatabaseRestore::restore(
    const QString& livePath, const BackupRecord& backup, const QString& scratchFolder, const CopySteps& steps)
{
    const auto refused = [](const QString& why) {
        return Status::failure(QStringLiteral("The backup cannot be restored: %1. Nothing was changed.").arg(why));
    };
    // The empty digest is refused separately because sha256Of returns an empty text for a file it
    // cannot read, and the two would otherwise compare equal.
    if (backup.digest.isEmpty() || OnlineBackup::sha256Of(backup.file) != backup.digest)
        return refused(QStringLiteral("it was changed or damaged after it was checked"));
    // With kVersion at 7, a backup of version 8 stops here, 7 is copied directly, and 6 goes
    // through the scratch copy.
    if (backup.schemaVersion > schema::kVersion)
        return refused(QStringLiteral("it was written by a newer version of the program"));
    // A backup that passed its full check when it was made, and whose bytes are still the ones
    // checked (its SHA-256 above), is not checked again; any other is, and refused when it fails.
    if (!backup.verified) {
        if (const QString problem = OnlineBackup::check(backup.file, backup.schemaVersion, backup.rowCounts, steps);
            !problem.isEmpty())
            return refused(problem);
    }

    // An older backup is brought up to date in a scratch copy; the backup itself stays as it was.
    QString source = backup.file;
    const QString scratch = QDir(scratchFolder).filePath(QStringLiteral("restoring.sqlite"));
    const auto dropScratch = [&] {
        for (const QString& suffix :
            {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(scratch + suffix);
    };
    // Leftovers of an interrupted restore must go first: copyFile replaces only the main file, and
    // SQLite could apply an old -wal or -journal to the new copy.
    dropScratch();
    if (backup.schemaVersion < schema::kVersion) {
        if (Status s = OnlineBackup::copyFile(backup.file, scratch); !s)
            return refused(s.error());
        {
            LocalDatabase upgraded(scratch);
            if (Status s = upgraded.open(); !s) {
                dropScratch();
                return refused(s.error());
            }
        }
        source = scratch;
    }

    Handle live;
    Handle from;
    // Without the create flag, a missing live file is an error instead of a new empty database.
    if (!open(live, livePath, SQLITE_OPEN_READWRITE)) {
        dropScratch();
        return refused(live.error());
    }
    // The scratch copy is in the desk's WAL mode after its upgrade, which a read-only connection
    // may not be able to open; it is ours to write anyway.
    if (!open(from, source, source == scratch ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY)) {
        dropScratch();
        return refused(from.error());
    }
    // The destination comes first, and SQLite reports the backup's errors on that connection,
    // hence `live.error()` below.
    sqlite3_backup* job = sqlite3_backup_init(live.db, "main", from.db, "main");
    if (!job) {
        dropScratch();
        return refused(live.error());
    }
    if (steps.running)
        steps.running(live.db);
    int rc = SQLITE_OK;
    int done = 0;
    bool stopped = false;
    // OK means pages remain, while BUSY and LOCKED are worth retrying; anything else ends the
    // loop. For 1000 pages at 400 a step, the third step returns DONE, so `afterStep` sees only 1
    // and 2.
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (steps.cancelled && steps.cancelled->load()) {
            stopped = true;
            break;
        }
        rc = sqlite3_backup_step(job, steps.pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(5);
        else if (rc == SQLITE_OK && steps.afterStep)
            steps.afterStep(++done);
    }
    // Unfinished, the live database's transaction is rolled back here: it stays as it was.
    const int finished = sqlite3_backup_finish(job);
    // The hook must let go of the connection before `live` closes, or a later interrupt would
    // reach a closed one.
    if (steps.running)
        steps.running(nullptr);
    dropScratch();
    if (stopped)
        return refused(QStringLiteral("the program was ending"));
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        return refused(live.error());
    return {};
}

Result<RestoreLoss> DatabaseRestore::lossOf(const QString& livePath, const BackupRecord& backup)
{
    Handle live;
    if (!open(live, livePath, SQLITE_OPEN_READONLY))
        return Result<RestoreLoss>::failure(live.error());
    // Whole seconds, compared strictly: for a backup made at 1000, a play started at 1000 is not
    // counted and one at 1001 is.
    const qint64 since = backup.madeAt.secondsSinceEpoch();
    RestoreLoss loss;
    sqlite3_int64 n = 0;
    if (!scalar(live.db,
            "SELECT count(*) FROM record WHERE time_paused = 0 AND time_up = 0 AND deleted = 0 AND start_time > ?1",
            since, n))
        return Result<RestoreLoss>::failure(live.error());
    loss.runningPlays = n;
    // No state filter here, so paused, finished and deleted plays count along with the running
    // ones.
    if (!scalar(live.db, "SELECT count(*) FROM record WHERE start_time > ?1", since, n))
        return Result<RestoreLoss>::failure(live.error());
    loss.playsAfter = n;
    // The itemised charges say what was sold since; a file without them has nothing to say here.
    double sum = 0.0;
    if (scalar(live.db, "SELECT count(*), coalesce(sum(amount), 0) FROM charge_item WHERE charged_at > ?1", since, n,
            &sum)) {
        loss.salesAfter = n;
        loss.amountAfter = sum;
    }
    return loss;
}

QString DatabaseRestore::lossQuestion(const RestoreLoss& loss, DateTime madeAt)
{
    // Only running plays prompt the question: 0 running with 5 plays and 3 sales since still gives
    // an empty text.
    if (loss.runningPlays <= 0)
        return {};
    return QStringLiteral("This backup was made on %1, before %2 of the plays running now started. Restoring it loses "
                          "%3 plays and %4 sales (GH₵ %5) made since then; the desk restarts with the plays of the "
                          "backup. Restore it all the same?")
        .arg(formatDate(madeAt, DateFormat::DayMonthYearTime))
        .arg(loss.runningPlays)
        .arg(loss.playsAfter)
        .arg(loss.salesAfter)
        .arg(decimalText(loss.amountAfter));
}

} // namespace velmo
