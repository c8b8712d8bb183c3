/*
 * Runs the desk's backups, restores and database checks on a worker, and reports their results to
 * the user. Each operation posts a job that does the slow file and SQLite work and returns a
 * closure, which then updates preferences, emits signals and calls the asker back. Preferences and
 * the clock are read before a job is posted or in its closure, not inside the job. The times kept
 * in preferences drive the schedule and the warnings, so both carry on across restarts. The copy
 * made before an upgrade is separate: it uses no worker and runs to its end in the caller.
 */
#include "BackupService.h"

#include "BackupSchedule.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "db/Schema.h"
#include "prefs/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace velmo {
namespace {

// How often the running desk looks whether a backup or a warning is due. Only the time of a look
// depends on it: what is due is decided by the clock.
constexpr int kLookIntervalMs = 15 * 60 * 1000;

QString when(DateTime t)
{
    return formatDate(t, DateFormat::DayMonthYearTime);
}

// Null means the key was never stored, which the schedule reads as "none yet" rather than as a
// time at second 0.
std::optional<DateTime> storedTime(const Preferences& prefs, PrefKey<qint64> key)
{
    const std::optional<qint64> seconds = prefs.get(key);
    if (!seconds)
        return std::nullopt;
    return DateTime::fromSeconds(*seconds);
}

// A free name in `folder` for a backup made at `madeAt` (two within one second get "-2", "-3"...).
QString targetIn(const QString& folder, DateTime madeAt, BackupKind kind)
{
    const QString name = BackupCatalogue::fileNameFor(madeAt, kind);
    QString target = QDir(folder).filePath(name);
    // The number goes in before the seven characters of ".sqlite", giving
    // "db-20261216-140307-2.sqlite". That still matches the pattern the catalogue lists.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        QString numbered = name;
        numbered.insert(numbered.size() - 7, QStringLiteral("-%1").arg(n));
        target = QDir(folder).filePath(numbered);
    }
    return target;
}

// What one backup job found, for the UI thread.
struct BackupOutcome {
    // Starts as a failure, so the outcome holds a record only once a copy has really returned one.
    Result<BackupRecord> record = Result<BackupRecord>::failure({});
    QStringList notes;
};

} // namespace

// The folder and the live path are taken from the context once, so jobs on the worker can use them
// without going through it.
BackupService::BackupService(AppContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_folder(BackupCatalogue::folderFor(ctx.paths().dataDir)),
      m_livePath(ctx.db().path()), m_scratch(ctx.paths().dataDir), m_worker(std::make_unique<BackupWorker>())
{
    // The timer is only set up here. Nothing is looked at until start() is called.
    m_timer.setInterval(kLookIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BackupService::tick);
}

BackupService::~BackupService()
{
    // The worker goes first: its running job is stopped and its thread joined while everything it
    // uses is still here.
    m_worker.reset();
}

RotationLimits BackupService::limits() const
{
    const Preferences& prefs = m_ctx.prefs();
    RotationLimits limits;
    // Stored values are clamped while still 64 bits wide, before they are narrowed to int: a
    // stored 1000 days gives 366. At least one day is always kept, while 0 weeks or months turns
    // that rule off.
    limits.daily = int(std::clamp<qint64>(prefs.get(pref::backupDailyCount, qint64(limits.daily)), 1, 366));
    limits.weekly = int(std::clamp<qint64>(prefs.get(pref::backupWeeklyCount, qint64(limits.weekly)), 0, 260));
    limits.monthly = int(std::clamp<qint64>(prefs.get(pref::backupMonthlyCount, qint64(limits.monthly)), 0, 600));
    return limits;
}

// Only the lower bounds are applied on writing. The upper ones are applied when limits() reads the
// values back.
void BackupService::setLimits(const RotationLimits& limits)
{
    Preferences& prefs = m_ctx.prefs();
    prefs.set(pref::backupDailyCount, qint64(std::max(1, limits.daily)));
    prefs.set(pref::backupWeeklyCount, qint64(std::max(0, limits.weekly)));
    prefs.set(pref::backupMonthlyCount, qint64(std::max(0, limits.monthly)));
}

QString BackupService::secondFolder() const
{
    return m_ctx.prefs().get(pref::backupSecondFolder, QString());
}

void BackupService::setSecondFolder(const QString& folder)
{
    // An empty folder name removes the setting. secondFolder() then returns an empty string, and
    // backUp() makes no second copy.
    if (folder.isEmpty())
        m_ctx.prefs().remove(pref::backupSecondFolder);
    else
        m_ctx.prefs().set(pref::backupSecondFolder, folder);
}

std::optional<DateTime> BackupService::lastVerified() const
{
    return storedTime(m_ctx.prefs(), pref::backupLastVerifiedAt);
}

void BackupService::start()
{
    // Stored at the first start and left alone afterwards. Until a verified backup exists, the
    // three days before a warning are counted from this moment, so replacing it at each start
    // would keep putting the warning off.
    if (!m_ctx.prefs().get(pref::backupWatchedSince))
        m_ctx.prefs().set(pref::backupWatchedSince, m_ctx.clock().now().secondsSinceEpoch());
    checkLiveDatabase();
    // The stale warning is considered only when no backup is about to run, since that backup
    // either ends the staleness or reports its own failure.
    if (BackupSchedule::dueAtStart(storedTime(m_ctx.prefs(), pref::backupLastScheduledAt), m_ctx.clock().now()))
        backUp(BackupKind::Scheduled, this);
    else
        warnIfStale();
    m_timer.start();
}

void BackupService::tick()
{
    // While a scheduled backup is still under way its time is not stored yet, so it would look due
    // again. The flag stops a second one from being queued on top of it.
    if (!m_backingUp
        && BackupSchedule::dueWhileRunning(storedTime(m_ctx.prefs(), pref::backupLastScheduledAt), m_ctx.clock().now()))
        backUp(BackupKind::Scheduled, this);
    else
        warnIfStale();
}

void BackupService::warnIfStale()
{
    Preferences& prefs = m_ctx.prefs();
    const DateTime now = m_ctx.clock().now();
    const std::optional<DateTime> last = lastVerified();
    if (!BackupSchedule::warnNow(
            last, storedTime(prefs, pref::backupWarnedAt), now, storedTime(prefs, pref::backupWatchedSince)))
        return;
    // Stored before the message is shown. warnNow() compares it with today's local date, so a
    // restart on the same day does not repeat the warning.
    prefs.set(pref::backupWarnedAt, now.secondsSinceEpoch());
    tell(last ? QStringLiteral("No verified backup of the database has been made for 3 days (the last one is from %1). "
                               "See Backups in Admin Settings.")
                    .arg(when(*last))
              : QStringLiteral(
                  "No verified backup of the database has been made for 3 days. See Backups in Admin Settings."));
}

void BackupService::tell(const QString& text)
{
    m_ctx.showMessageBar(text);
    emit told(text);
}

// Makes one backup, rotates the old ones, and copies the new one to the second folder if one is
// set. A failed copy to the second folder becomes a note and does not make the backup itself fail.
void BackupService::backUp(BackupKind kind, QObject* context, std::function<void(const Result<BackupRecord>&)> done)
{
    // The moment of the request, not of completion, goes into the file name, the record and the
    // stored times. The limits and the second folder are also fixed here, so a setting changed
    // during the job applies from the next backup.
    const DateTime madeAt = m_ctx.clock().now();
    const RotationLimits rotation = limits();
    const QString second = secondFolder();
    if (kind == BackupKind::Scheduled)
        m_backingUp = true;
    // Posted with the service itself as context, not the asker's, because the flag and the stored
    // times must be updated even if the asker is gone. The QPointer turns null when the asker is
    // destroyed, and `done` is then skipped.
    m_worker->post(this,
        [this, kind, madeAt, rotation, second, context = QPointer<QObject>(context), done = std::move(done)](
            const CopySteps& steps) -> std::function<void()> {
            auto outcome = std::make_shared<BackupOutcome>();
            if (Status s = BackupCatalogue::prepareFolder(m_folder); !s) {
                outcome->record = Result<BackupRecord>::failure(s.error());
            } else {
                // Runs before the new copy is begun, so it clears only what earlier jobs left
                // behind.
                BackupCatalogue::removeLeftovers(m_folder);
                outcome->record = OnlineBackup::make(m_livePath, targetIn(m_folder, madeAt, kind), kind, madeAt, steps);
            }
            // Old backups are deleted only after a new one has succeeded, so a run of failures
            // does not use up the good copies. The listing includes the new file, which therefore
            // takes its place in the rotation at once.
            if (outcome->record) {
                for (const QString& gone : BackupRotation::toRemove(m_catalogue.list(m_folder), rotation))
                    BackupCatalogue::remove(gone);
                if (!second.isEmpty()) {
                    // A missing second folder is not created, since it may be a drive that is not
                    // attached. Making it could put the copy on the wrong disk.
                    if (!QFileInfo(second).isDir()) {
                        outcome->notes << QStringLiteral(
                            "The second backup folder %1 is not present: the backup was kept "
                            "only in %2.")
                                              .arg(second, m_folder);
                    } else {
                        const QString file = outcome->record->file;
                        const QString copy = QDir(second).filePath(QFileInfo(file).fileName());
                        const QString record = BackupRecord::recordPathFor(file);
                        // The record goes first, so a finished database copy is not left without
                        // one. If the job stops between the two, the lone record is an orphan that
                        // removeLeftovers() deletes on a later run.
                        Status s = OnlineBackup::copyFile(record, BackupRecord::recordPathFor(copy));
                        if (s)
                            s = OnlineBackup::copyFile(file, copy);
                        if (!s) {
                            // Without its database the copied record would describe nothing, so it
                            // is taken back.
                            QFile::remove(BackupRecord::recordPathFor(copy));
                            outcome->notes
                                << QStringLiteral("The backup could not be copied to the second folder %1: %2.")
                                       .arg(second, s.error());
                        } else {
                            // The second folder is cleaned and rotated only after the copy
                            // arrived, with the same limits but by its own contents. It can hold
                            // other backups than the first folder, for instance after being away
                            // for a week.
                            BackupCatalogue::removeLeftovers(second);
                            for (const QString& gone :
                                BackupRotation::toRemove(m_secondCatalogue.list(second), rotation))
                                BackupCatalogue::remove(gone);
                        }
                    }
                }
            }
            return [this, kind, outcome, context, done] {
                // Cleared on success and on failure alike. Otherwise tick() would not start
                // another scheduled backup until the program is restarted.
                if (kind == BackupKind::Scheduled)
                    m_backingUp = false;
                Preferences& prefs = m_ctx.prefs();
                if (outcome->record) {
                    const qint64 at = outcome->record->madeAt.secondsSinceEpoch();
                    // A backup of whatever kind holds off the stale warning, but only a scheduled
                    // one moves the schedule. A copy made before a change therefore does not
                    // postpone the next daily backup.
                    prefs.set(pref::backupLastVerifiedAt, at);
                    if (kind == BackupKind::Scheduled)
                        prefs.set(pref::backupLastScheduledAt, at);
                } else {
                    // On failure neither time is touched, so the schedule still counts from the
                    // last scheduled backup that succeeded.
                    const std::optional<DateTime> last = lastVerified();
                    tell(QStringLiteral("The backup of the database failed: %1. %2")
                             .arg(outcome->record.error(),
                                 last ? QStringLiteral("The last verified backup is from %1.").arg(when(*last))
                                      : QStringLiteral("There is no verified backup yet.")));
                }
                for (const QString& note : outcome->notes)
                    tell(note);
                emit backupsChanged();
                if (done && context)
                    done(outcome->record);
            };
        });
}

// The listing runs on the worker because it may have to hash whole files, and because the jobs
// share m_catalogue and its remembered digests. It is posted with the asker's context, as nothing
// in the service depends on the result.
void BackupService::list(QObject* context, std::function<void(const QList<BackupRecord>&)> done)
{
    m_worker->post(context, [this, done = std::move(done)](const CopySteps&) -> std::function<void()> {
        QList<BackupRecord> backups = m_catalogue.list(m_folder);
        return [done, backups = std::move(backups)] { done(backups); };
    });
}

// The backup is copied into the job, so the caller's record need not outlive the call.
void BackupService::lossOf(
    const BackupRecord& backup, QObject* context, std::function<void(const Result<RestoreLoss>&)> done)
{
    m_worker->post(context, [this, backup, done = std::move(done)](const CopySteps&) -> std::function<void()> {
        Result<RestoreLoss> loss = DatabaseRestore::lossOf(m_livePath, backup);
        return [done, loss = std::move(loss)] { done(loss); };
    });
}

// Copies the live database first, then replaces it with the chosen backup, then restarts the
// application over the restored data. The replacement is not attempted unless the first copy
// succeeded. No rotation happens here, so the chosen backup cannot be deleted by its own restore.
void BackupService::restore(const BackupRecord& backup, QObject* context, std::function<void(const Status&)> done)
{
    const DateTime now = m_ctx.clock().now();
    m_worker->post(this,
        [this, backup, now, context = QPointer<QObject>(context), done = std::move(done)](
            const CopySteps& steps) -> std::function<void()> {
            Status status;
            std::optional<BackupRecord> before;
            if (Status s = BackupCatalogue::prepareFolder(m_folder); !s) {
                status = s;
            } else {
                auto made = OnlineBackup::make(m_livePath, targetIn(m_folder, now, BackupKind::BeforeRestore),
                    BackupKind::BeforeRestore, now, steps);
                if (!made)
                    status = Status::failure(QStringLiteral(
                        "The database could not be backed up before the restore: %1. Nothing was restored.")
                                                 .arg(made.error()));
                else
                    before = *made;
            }
            // Still a success only if the folder was ready and the copy was made, because both
            // failures above set it. The same variable then takes the result of the restore.
            if (status)
                status = DatabaseRestore::restore(m_livePath, backup, m_scratch, steps);
            return [this, status, before, backup, context, done] {
                // The copy made beforehand is a verified backup in its own right, so it counts
                // even when the restore after it failed.
                if (before && before->verified)
                    m_ctx.prefs().set(pref::backupLastVerifiedAt, before->madeAt.secondsSinceEpoch());
                // Sent after a failure too, because the copy made beforehand may already be in the
                // folder.
                emit backupsChanged();
                if (status) {
                    // Every page and list is built again over the restored data.
                    m_ctx.restartApp();
                    tell(QStringLiteral(
                        "The database was restored from the backup of %1. The database as it was before is "
                        "kept as the backup of %2.")
                             .arg(when(backup.madeAt), before ? when(before->madeAt) : QString()));
                }
                // A failed restore shows no message here. It reaches the user through `done`.
                if (done && context)
                    done(status);
            };
        });
}

// Looks for damage in the live database and tells the user which backup to restore. quick_check
// covers less than a full integrity check, leaving out whether index entries match their tables,
// which makes it quicker on a large file.
void BackupService::checkLiveDatabase()
{
    m_worker->post(this, [this](const CopySteps& steps) -> std::function<void()> {
        QString problem;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(m_livePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
            // SQLite usually returns a handle even when opening fails, and the message is read
            // from it. The handle is null only if it could not be allocated.
            problem = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
        } else {
            sqlite3_busy_timeout(db, 10'000);
            // The steps object holds the connection while the check runs. It is taken back before
            // the connection is closed, so no closed handle stays there.
            steps.running(db);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK) {
                int rc;
                QStringList lines;
                // A sound database gives the single row "ok", and a damaged one gives a row for
                // each problem. The text is copied at once, because SQLite's pointer is valid only
                // until the next step.
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                    if (line != QLatin1String("ok"))
                        lines << line;
                }
                // If the check itself broke off, SQLite's error replaces the lines gathered so
                // far. An empty text means it ran to its end and found nothing.
                problem = rc == SQLITE_DONE ? lines.join(QLatin1Char('\n')) : QString::fromUtf8(sqlite3_errmsg(db));
            } else {
                problem = QString::fromUtf8(sqlite3_errmsg(db));
            }
            sqlite3_finalize(st);
            steps.running(nullptr);
        }
        sqlite3_close_v2(db);
        // A check that was cancelled can end with an error that says nothing about the file, so it
        // is not reported as damage. The empty function leaves nothing to do afterwards.
        if (problem.isEmpty() || (steps.cancelled && steps.cancelled->load()))
            return {};
        std::optional<BackupRecord> newest;
        // The list is newest first, so the first verified entry is the one to suggest. It is read
        // only once a problem is known, because listing may hash every backup.
        for (const BackupRecord& b : m_catalogue.list(m_folder)) {
            if (b.verified) {
                newest = b;
                break;
            }
        }
        return [this, problem, newest] {
            const QString file = QFileInfo(m_livePath).absoluteFilePath();
            // The details are cut to 300 characters, as a badly damaged file can give many lines.
            tell(QStringLiteral("The database %1 is damaged (%2). %3")
                     .arg(file, problem.left(300),
                         newest ? QStringLiteral(
                             "Restore the newest verified backup, from %1, in Admin Settings > Backups.")
                                      .arg(when(newest->madeAt))
                                : QStringLiteral("There is no verified backup to restore.")));
        };
    });
}

// Reads the schema version stored in a database file. The answer is -1 when the file is missing,
// cannot be opened or cannot be read, and 0 when no version was ever set.
int BackupService::fileSchemaVersion(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return -1;
    sqlite3* db = nullptr;
    int version = -1;
    // Read-write without create: a file in WAL mode needs its shared-memory file to be read, and
    // nothing is written by reading the version.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10'000);
        sqlite3_stmt* st = nullptr;
        // The step runs only if the statement was prepared. Otherwise `st` stays null, which
        // sqlite3_finalize() accepts.
        if (sqlite3_prepare_v2(db, "PRAGMA user_version;", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return version;
}

// Returns an empty string both when no copy was needed and when one was made, so a text always
// means failure. It needs no service object, and the caller waits until the copy is finished.
QString BackupService::backUpBeforeUpgrade(const QString& livePath, const QString& dataDir, DateTime now)
{
    const int version = fileSchemaVersion(livePath);
    // This leaves out missing or unreadable files (-1), files with no version set (0), and files
    // already at this program's version or newer. If kVersion were 9, files at versions 1 to 8
    // would be copied.
    if (version <= 0 || version >= schema::kVersion)
        return {};
    const QString folder = BackupCatalogue::folderFor(dataDir);
    if (Status s = BackupCatalogue::prepareFolder(folder); !s)
        return s.error();
    BackupCatalogue::removeLeftovers(folder);
    auto made = OnlineBackup::make(
        livePath, targetIn(folder, now, BackupKind::BeforeUpgrade), BackupKind::BeforeUpgrade, now);
    return made ? QString() : made.error();
}

} // namespace velmo
