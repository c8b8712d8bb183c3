#pragma once

#include "BackupRecord.h"
#include "core/Result.h"

#include <QDateTime>
#include <QHash>
#include <QList>

namespace velmo {

// The backups in one folder, each with its check record. Listing reads every record and confirms
// the file is still the one that was checked (its size and SHA-256): a file damaged after it was
// made is listed, marked as not verified, with why. A file is hashed again only when its size or
// time changed since this catalogue last hashed it. Used on the backup worker's thread only.
class BackupCatalogue {
public:
    // The private folder of automatic backups under the data folder.
    static QString folderFor(const QString& dataDir);
    // Makes `folder` (0700) when missing; the failure says why (a file in the way, no rights).
    static Status prepareFolder(const QString& folder);
    // The file name of a backup made at `madeAt`: "db-20261216-140307.sqlite", with the kind
    // after the time for the copies taken before a change ("...-before-upgrade.sqlite").
    static QString fileNameFor(DateTime madeAt, BackupKind kind);
    // Deletes what an interrupted backup left (temporary copies, records with no backup).
    static void removeLeftovers(const QString& folder);
    // Deletes a backup and its record.
    static bool remove(const QString& file);

    // Every backup in `folder`, newest first.
    QList<BackupRecord> list(const QString& folder);

private:
    struct Seen {
        qint64 size = 0;
        QDateTime modified;
        QString digest;
    };
    QHash<QString, Seen> m_seen;
};

} // namespace velmo
