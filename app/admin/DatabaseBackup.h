#pragma once

#include "core/Outcome.h"

namespace velmo {

class LocalDatabase;

// A copy of the live database in "PELK_DB_Backp" under the user's documents folder, one file per
// program version ("db_" + version + ".sqlite").
//
// The copy is made with SQLite's online backup API from the program's own connection, so it holds
// every committed write (a plain file copy of a database in WAL mode can miss what still sits in
// the write-ahead log). It is written beside the target first and then renamed over it, so an older
// backup of the same version is replaced only by a complete copy.
namespace backup {

QString folder(const QString& documentsDir);
// Makes an existing backup folder and the backups in it readable by this account only.
void makeFolderPrivate(const QString& documentsDir);
QString targetFile(const QString& documentsDir, const QString& version);

// Creates the folder when missing and copies the database. Success: "Database Backup was
// Successful"; failure: "Database Backup was Not Successful".
Outcome run(LocalDatabase& db, const QString& documentsDir, const QString& version);

} // namespace backup
} // namespace velmo
