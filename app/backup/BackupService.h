#pragma once

#include "BackupCatalogue.h"
#include "BackupRecord.h"
#include "BackupRotation.h"
#include "BackupWorker.h"
#include "DatabaseRestore.h"
#include "core/Result.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmo {

class AppContext;

// The desk's automatic backups: made on its own once a day (the first start of a day, then every
// 24 hours while it runs), each checked and kept with its record in a private folder under the data
// folder (copied to the owner's second folder when that is present), rotated by day, week and
// month; listed and restored from Admin Settings. After every start it also checks the live
// database in the background. Everything that reads or writes a file runs on its one worker
// thread; answers come back on the UI thread, and what the owner must know goes to the message bar.
class BackupService final : public QObject {
    Q_OBJECT
public:
    explicit BackupService(AppContext& ctx, QObject* parent = nullptr);
    ~BackupService() override;

    // The private folder of the automatic backups.
    const QString& folder() const { return m_folder; }
    // The worker every copy of the database runs on (also the owner's "Backup DB").
    BackupWorker& worker() { return *m_worker; }

    RotationLimits limits() const;
    void setLimits(const RotationLimits& limits);
    // The owner's second folder (a USB stick, a network share); empty when none is chosen.
    QString secondFolder() const;
    void setSecondFolder(const QString& folder);
    // When the newest verified backup was made, as far as this desk knows.
    std::optional<DateTime> lastVerified() const;

    // After the window shows: checks the live database, backs up when one is due, and from then
    // on looks again every few minutes (every 24 hours a backup; once a day the warning when none
    // was verified for 3 days).
    void start();
    // One look of the running desk: a backup when due, the warning when due.
    void tick();

    // Makes a backup now; `done` (unless `context` went) gets the record or why it failed.
    void backUp(BackupKind kind, QObject* context, std::function<void(const Result<BackupRecord>&)> done = {});
    // Lists the backups, newest first, checking each is still as it was checked.
    void list(QObject* context, std::function<void(const QList<BackupRecord>&)> done);
    // What restoring `backup` would lose.
    void lossOf(const BackupRecord& backup, QObject* context, std::function<void(const Result<RestoreLoss>&)> done);
    // Backs the live database up, then restores `backup` into it and restarts the desk. `done` gets
    // the outcome.
    void restore(const BackupRecord& backup, QObject* context, std::function<void(const Status&)> done);
    // SQLite's quick check of the live database on a read-only connection of the worker; damage is
    // told in the message bar with the newest verified backup to restore. Interrupted at exit.
    void checkLiveDatabase();

    // Before the program opens (and so upgrades) its database: when the file at `livePath` is of an
    // older schema version, a verified backup of it is made first. Runs on the calling thread (at
    // start-up, before anything else opens the file). Empty when nothing was to be done or it was
    // made; else what went wrong.
    static QString backUpBeforeUpgrade(const QString& livePath, const QString& dataDir, DateTime now);
    // The schema version of the file at `path` read without changing it; -1 when there is no
    // readable database there.
    static int fileSchemaVersion(const QString& path);

signals:
    // A backup was made, removed or restored: lists are out of date.
    void backupsChanged();
    // A text was put in the message bar for the owner (a failure, a note, damage found, a warning).
    void told(const QString& text);

private:
    void warnIfStale();
    void tell(const QString& text);

    AppContext& m_ctx;
    QString m_folder;
    QString m_livePath;
    QString m_scratch;
    bool m_backingUp = false;
    QTimer m_timer;
    // Used on the worker's thread only; declared before the worker, so the worker (and its thread)
    // is gone before they are.
    BackupCatalogue m_catalogue;
    BackupCatalogue m_secondCatalogue;
    std::unique_ptr<BackupWorker> m_worker;
};

} // namespace velmo
