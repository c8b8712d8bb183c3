/*
 * Copies the database into a folder under the documents folder, one file name per version, and
 * reports one of two fixed messages. The overload for an open database only checks its connection
 * and passes its path on; the path-based one prepares the folder and leaves the copying to
 * OnlineBackup::make.
 */
#include "DatabaseBackup.h"

#include "core/PrivateFiles.h"
#include "db/LocalDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QDateTime>

namespace velmo::backup {
namespace {

const QString kFailed = QStringLiteral("Database Backup was Not Successful");

} // namespace

QString folder(const QString& documentsDir)
{
    return QDir::toNativeSeparators(QDir(documentsDir).filePath(QStringLiteral("PELK_DB_Backp")));
}

void makeFolderPrivate(const QString& documentsDir) { makePrivateTree(folder(documentsDir)); }

QString targetFile(const QString& documentsDir, const QString& version)
{
    // Version 1.2 gives db_1.2.sqlite, so a second run under the same version has the same target.
    return QDir::toNativeSeparators(QDir(folder(documentsDir)).filePath(QStringLiteral("db_%1.sqlite").arg(version)));
}

Outcome run(const QString& databasePath, const QString& documentsDir, const QString& version, const CopySteps& steps)
{
    // mkdir also returns false for a folder that already exists, so existence is tested first.
    const QString dir = folder(documentsDir);
    // The folder alone is created; the documents folder is expected to exist.
    if (!QFileInfo::exists(dir) && !QDir(documentsDir).mkdir(QStringLiteral("PELK_DB_Backp")))
        return Outcome::error(kFailed);
    // Repeated on every run, so a folder that was already there is covered too, and before the new
    // file is written into it.
    makePrivateFolder(dir);
    const QString target = targetFile(documentsDir, version);
    const auto made = OnlineBackup::make(
        databasePath, target, BackupKind::Scheduled, DateTime::fromQDateTime(QDateTime::currentDateTime()), steps, false);
    if (!made)
        return Outcome::error(kFailed);
    return Outcome::success(QStringLiteral("Database Backup was Successful"));
}

Outcome run(LocalDatabase& db, const QString& documentsDir, const QString& version)
{
    if (!db.connection())
        return Outcome::error(kFailed);
    return run(db.path(), documentsDir, version);
}

} // namespace velmo::backup
