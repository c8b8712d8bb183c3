/*
 * Resolves the per-user folders, derives the file paths inside them and moves a database from its
 * earlier place. The move relies on the data folder that standard() creates, and has to come
 * before anything creates a database at the new path, because a file there cancels it.
 */
#include "AppPaths.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace velmo {

QString AppPaths::databasePath() const { return QDir::toNativeSeparators(dataDir + QStringLiteral("/db.sqlite")); }

QString AppPaths::preferencesPath() const
{
    return QDir::toNativeSeparators(configDir + QStringLiteral("/preferences.json"));
}

Result<AppPaths> AppPaths::standard()
{
    AppPaths paths;
    paths.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    paths.configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (paths.dataDir.isEmpty() || !QDir().mkpath(paths.dataDir))
        return Result<AppPaths>::failure(QStringLiteral("Unable to get application support directory"));
    // Only the data folder is essential; without a configuration location the preferences share
    // it.
    if (paths.configDir.isEmpty())
        paths.configDir = paths.dataDir;
    QDir().mkpath(paths.configDir);
    return paths;
}

void AppPaths::makePrivate() const
{
    // Folders made by an earlier version, and files copied in by hand, are tightened too.
    makePrivateFolder(dataDir);
    makePrivateFolder(configDir);
    makePrivateTree(dataDir);
    makePrivateTree(configDir);
}

QString moveLegacyDatabase(const AppPaths& paths)
{
    // cleanPath() drops a trailing slash, which would put the name inside the folder: /home/u/app/
    // gives /home/u/app\db.sqlite, a sibling of the folder.
    const QString legacy = QDir::cleanPath(paths.dataDir) + QStringLiteral("\\db.sqlite");
    const QString current = paths.databasePath();
    if (legacy == current || !QFile::exists(legacy) || QFile::exists(current))
        return {};
    if (!QFile::rename(legacy, current))
        return QStringLiteral("The database %1 could not be moved to %2.").arg(legacy, current);
    // SQLite finds its journal files by the database's name plus these suffixes, so they have to
    // be renamed along with it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(legacy + suffix))
            QFile::rename(legacy + suffix, current + suffix);
    return {};
}

} // namespace velmo
