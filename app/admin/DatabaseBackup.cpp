#include "DatabaseBackup.h"

#include "core/PrivateFiles.h"
#include "db/LocalDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>

namespace velmo::backup {
namespace {

const QString kFailed = QStringLiteral("Database Backup was Not Successful");

// Copies every page of `source` into a new database file at `path`.
bool copyInto(sqlite3* source, const QString& path)
{
    sqlite3* target = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(target);
        return false;
    }
    bool copied = false;
    if (sqlite3_backup* job = sqlite3_backup_init(target, "main", source, "main")) {
        const int rc = sqlite3_backup_step(job, -1);
        copied = rc == SQLITE_DONE && sqlite3_backup_finish(job) == SQLITE_OK;
        if (rc != SQLITE_DONE)
            sqlite3_backup_finish(job);
    }
    // The copy carries the live file's WAL mode; switch it back to a plain journal so the backup is
    // one self-contained file that opens anywhere, also read-only.
    if (copied)
        copied = sqlite3_exec(target, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(target) == SQLITE_OK && copied;
}

} // namespace

QString folder(const QString& documentsDir)
{
    return QDir::toNativeSeparators(QDir(documentsDir).filePath(QStringLiteral("PELK_DB_Backp")));
}

void makeFolderPrivate(const QString& documentsDir) { makePrivateTree(folder(documentsDir)); }

QString targetFile(const QString& documentsDir, const QString& version)
{
    return QDir::toNativeSeparators(QDir(folder(documentsDir)).filePath(QStringLiteral("db_%1.sqlite").arg(version)));
}

Outcome run(LocalDatabase& db, const QString& documentsDir, const QString& version)
{
    sql::Connection* connection = db.connection();
    const QString dir = folder(documentsDir);
    // The folder alone is created; the documents folder is expected to exist.
    if (!connection || (!QFileInfo::exists(dir) && !QDir(documentsDir).mkdir(QStringLiteral("PELK_DB_Backp"))))
        return Outcome::error(kFailed);
    makePrivateFolder(dir);
    const QString target = targetFile(documentsDir, version);
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!copyInto(connection->handle(), partial) || !makePrivateFile(partial)) {
        QFile::remove(partial);
        return Outcome::error(kFailed);
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(partial);
        return Outcome::error(kFailed);
    }
    return Outcome::success(QStringLiteral("Database Backup was Successful"));
}

} // namespace velmo::backup
