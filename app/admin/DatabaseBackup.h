#pragma once

#include "backup/OnlineBackup.h"
#include "core/Outcome.h"

namespace velmo {

class LocalDatabase;

// A copy of the live database in "PELK_DB_Backp" under the user's documents folder, one file per
// program version ("db_" + version + ".sqlite").
//
// The copy is made with SQLite's online backup API on a connection of its own, in steps, so it holds
// every committed write (a plain file copy of a database in WAL mode can miss what still sits in
// the write-ahead log) and the desk goes on meanwhile. It is written beside the target first,
// checked, and then renamed over it, so an older backup of the same version is replaced only by a
// complete copy.
namespace backup {

QString folder(const QString& documentsDir);
// Makes an existing backup folder and the backups in it readable by this account only.
void makeFolderPrivate(const QString& documentsDir);
QString targetFile(const QString& documentsDir, const QString& version);

// Creates the folder when missing and copies the database at `databasePath`. Success: "Database
// Backup was Successful"; failure: "Database Backup was Not Successful". Reads and writes files for
// as long as the copy takes: run it on the backup worker, not the UI thread.
Outcome run(const QString& databasePath, const QString& documentsDir, const QString& version,
    const CopySteps& steps = {});
// The same for the database `db` has open (when it could open it).
Outcome run(LocalDatabase& db, const QString& documentsDir, const QString& version);

} // namespace backup
} // namespace velmo
