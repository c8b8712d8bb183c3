#pragma once

#include "BackupRecord.h"
#include "OnlineBackup.h"
#include "core/Result.h"

namespace velmo {

// What restoring a backup would undo on the live database: the plays started and the sales made
// after the backup was taken, and how many of those plays are running now.
struct RestoreLoss {
    qint64 runningPlays = 0;
    qint64 playsAfter = 0;
    qint64 salesAfter = 0;
    double amountAfter = 0.0;
    bool losesAnything() const { return playsAfter > 0 || salesAfter > 0; }
};

// Puts a backup's content in place of the live database's.
//
// The backup is checked again first: its SHA-256 against its record, and, unless the record says it
// passed its check when it was made, SQLite's integrity check and its row counts. Its pages are
// then written into the live file with SQLite's backup API on a connection of its own, as ONE
// write transaction of the live database: killed half-way, by a crash or a power cut, the next
// start finds the old database whole (the unfinished transaction is rolled back from the journal);
// finished, it finds the restored one whole. A backup of an older schema is first brought up to
// date in a scratch copy, so the desk never runs on tables it lacks. The caller backs the live
// database up before and restarts the desk after.
class DatabaseRestore {
public:
    // `scratchFolder` holds the scratch copy of an older backup while it is brought up to date.
    static Status restore(
        const QString& livePath, const BackupRecord& backup, const QString& scratchFolder, const CopySteps& steps = {});
    // Read from the live database on a connection of its own.
    static Result<RestoreLoss> lossOf(const QString& livePath, const BackupRecord& backup);
    // The question asked before a restore that loses running plays: what will be lost. Empty when
    // no running play started after the backup (nothing to ask).
    static QString lossQuestion(const RestoreLoss& loss, DateTime madeAt);
};

} // namespace velmo
