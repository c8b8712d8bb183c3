/*
 * Names backup files, pairs each one with the JSON record beside it, and decides whether the file
 * is still the one that was checked. A listing starts from the database files on disk and looks
 * for their records, so a backup without a record still shows up. Where there is a record, its own
 * verdict is read first, then the sizes are compared, then the digests. Digests are remembered in
 * m_seen between listings by the same object, so a catalogue that is kept alive saves repeated
 * hashing.
 */
#include "BackupCatalogue.h"

#include "OnlineBackup.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace velmo {

QString BackupCatalogue::folderFor(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("backups"));
}

Status BackupCatalogue::prepareFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return Status::failure(QStringLiteral("%1 is a file, not a folder").arg(folder));
    if (!makePrivateFolder(folder))
        return Status::failure(QStringLiteral("the folder %1 cannot be made").arg(folder));
    if (!QFileInfo(folder).isWritable())
        return Status::failure(QStringLiteral("the folder %1 cannot be written").arg(folder));
    return {};
}

// Zero-padded fields of fixed width make names of one kind sort in order of local time: 5 March at
// 09:04:07 gives "0305-090407". Two backups in the same local second get the same name, so the
// caller has to look for a free one.
QString BackupCatalogue::fileNameFor(DateTime madeAt, BackupKind kind)
{
    const LocalFields f = madeAt.local();
    QString name = QStringLiteral("db-%1%2%3-%4%5%6")
                       .arg(f.year, 4, 10, QLatin1Char('0'))
                       .arg(f.month, 2, 10, QLatin1Char('0'))
                       .arg(f.day, 2, 10, QLatin1Char('0'))
                       .arg(f.hour, 2, 10, QLatin1Char('0'))
                       .arg(f.minute, 2, 10, QLatin1Char('0'))
                       .arg(f.second, 2, 10, QLatin1Char('0'));
    if (kind != BackupKind::Scheduled)
        name += QLatin1Char('-') + backupKindName(kind);
    return name + QStringLiteral(".sqlite");
}

void BackupCatalogue::removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name :
        dir.entryList({QStringLiteral("*.partial"), QStringLiteral("*.partial-journal")}, QDir::Files))
        QFile::remove(dir.filePath(name));
    // A record is an orphan when its name, less the five characters of ".json", has no ".sqlite"
    // beside it.
    for (const QString& name : dir.entryList({QStringLiteral("db-*.json")}, QDir::Files)) {
        QString backup = name;
        backup.chop(5);
        if (!QFileInfo::exists(dir.filePath(backup + QStringLiteral(".sqlite"))))
            QFile::remove(dir.filePath(name));
    }
}

bool BackupCatalogue::remove(const QString& file)
{
    // A file that was already gone counts as removed, so deleting twice still reports success.
    const bool removed = QFile::remove(file) || !QFileInfo::exists(file);
    QFile::remove(BackupRecord::recordPathFor(file));
    return removed;
}

QList<BackupRecord> BackupCatalogue::list(const QString& folder)
{
    const QDir dir(folder);
    QList<BackupRecord> backups;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("db-*.sqlite")}, QDir::Files)) {
        const QString file = info.absoluteFilePath();
        QFile recordFile(BackupRecord::recordPathFor(file));
        std::optional<BackupRecord> record;
        // At most 1 MiB is read. A longer file is cut off there, no longer parses, and is treated
        // like a missing record.
        if (recordFile.open(QIODevice::ReadOnly))
            record = BackupRecord::fromJson(recordFile.read(1 << 20), file);
        if (!record) {
            BackupRecord unknown;
            unknown.file = file;
            // The file's modification time stands in for the unknown moment of the copy, so the
            // entry can still be sorted and aged. `verified` keeps its default of false.
            unknown.madeAt = DateTime::fromQDateTime(info.lastModified());
            unknown.size = info.size();
            unknown.problem = QStringLiteral("it has no readable check record");
            backups << unknown;
            continue;
        }
        if (!record->verified) {
            record->problem = QStringLiteral("it did not pass its check");
        } else if (info.size() != record->size) {
            record->verified = false;
            record->problem = QStringLiteral("its size changed after it was checked");
        } else {
            // A path not seen before gets an empty entry here, and its empty digest forces the
            // first hash. An empty digest is never reused, so such a file is hashed again at the
            // next listing.
            Seen& seen = m_seen[file];
            if (seen.size != info.size() || seen.modified != info.lastModified() || seen.digest.isEmpty()) {
                seen = Seen {info.size(), info.lastModified(), OnlineBackup::sha256Of(file)};
            }
            if (seen.digest != record->digest) {
                record->verified = false;
                record->problem = QStringLiteral("it was changed or damaged after it was checked");
            }
        }
        // The caller is shown the size on disk now. This has to follow the comparison above, which
        // needs the recorded size.
        record->size = info.size();
        backups << *record;
    }
    // The file name settles equal times, so the order does not vary from one listing to the next.
    std::sort(backups.begin(), backups.end(), [](const BackupRecord& a, const BackupRecord& b) {
        return a.madeAt != b.madeAt ? a.madeAt > b.madeAt : a.file > b.file;
    });
    return backups;
}

} // namespace velmo
