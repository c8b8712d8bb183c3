#pragma once

#include "BackupRecord.h"
#include "core/Result.h"

#include <atomic>
#include <functional>

struct sqlite3;

namespace velmo {

// How a copy proceeds: in steps of a few pages, so a job can stop between steps (the program is
// ending) and the copy never holds anything the desk's own connection waits for.
struct CopySteps {
    int pagesPerStep = 256;
    // Set when the job is to stop: the copy ends at the next step, leaving nothing behind.
    const std::atomic<bool>* cancelled = nullptr;
    // Called with each connection that may run long (null when it is closed), so that whoever owns
    // the thread can interrupt it.
    std::function<void(sqlite3*)> running;
    // Called after each step with the number of steps so far (measurements, crash drills).
    std::function<void(int)> afterStep;
};

// Copies of the live database, made with SQLite's online backup API on a connection of their own,
// off the UI thread: the desk goes on charging while a copy is taken.
//
// A copy is read inside one read transaction, so it is the database exactly as of one moment, and
// the row counts of every table are taken in that same transaction. It is written under a temporary
// name, switched to a plain journal (one self-contained file), synced, then opened read-only and
// checked (integrity, schema version, row counts). Only a copy that passes is renamed to its final
// name, with its check record written beside it first; a power cut at any point leaves either no
// backup or a whole one, never a half file under a backup's name.
class OnlineBackup {
public:
    // Backs the database at `livePath` up into `target` (a ".sqlite" name in an existing folder).
    // With `withRecord`, the check record is written beside it. The failure says why; nothing is
    // left at `target` or beside it then. The copy taken before a restore is kept even when the
    // live file cannot be counted or the copy fails its check: marked not verified, with why.
    static Result<BackupRecord> make(const QString& livePath, const QString& target, BackupKind kind, DateTime madeAt,
        const CopySteps& steps = {}, bool withRecord = true);

    // Checks a copy: SQLite's full integrity check, its schema version and its row counts. Empty
    // when it matches, else what is wrong.
    static QString check(
        const QString& file, int schemaVersion, const QMap<QString, qint64>& rowCounts, const CopySteps& steps = {});

    // The file's SHA-256 in hex; empty when it cannot be read.
    static QString sha256Of(const QString& file);

    // Copies a finished backup (and its record) into another folder the same crash-safe way: under
    // a temporary name, synced, then renamed.
    static Status copyFile(const QString& from, const QString& to);

    // Makes a rename within `folder` last through a power cut.
    static void syncFolder(const QString& folder);

    // The name a temporary copy has beside its final name; never listed as a backup.
    static QString partialName(const QString& target) { return target + QStringLiteral(".partial"); }
};

} // namespace velmo
