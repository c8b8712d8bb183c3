#pragma once

#include "core/DateTime.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace velmo {

// Why a backup was made. Scheduled ones rotate by day, week and month; the others are the copies
// taken just before the database was changed wholesale, kept apart from that rotation.
enum class BackupKind { Scheduled, BeforeUpgrade, BeforeRestore };

// What the check of one kept backup found, kept beside it as a small JSON file, and what listing
// it found again later (a file damaged after it was made is marked, not trusted).
struct BackupRecord {
    QString file; // full path of the backup's database file
    BackupKind kind = BackupKind::Scheduled;
    DateTime madeAt; // when the copy was taken (the live data as of that moment)
    qint64 size = 0; // bytes of the file as checked
    int schemaVersion = 0; // the file's user_version
    qint64 plays = 0; // rows of table record
    std::optional<qint64> lastSale; // seconds since the epoch of the newest itemised charge
    QMap<QString, qint64> rowCounts; // every table's rows, equal to the live database's at the copy
    QString digest; // SHA-256 of the file as checked, hex
    bool verified = false; // passed its check, and the file is still as checked
    QString problem; // why it is not to be trusted; empty when verified

    QByteArray toJson() const;
    // The record read from its JSON text; null when it is not one.
    static std::optional<BackupRecord> fromJson(const QByteArray& json, const QString& file);
    // The record's file beside a backup: the same name with ".json" in place of ".sqlite".
    static QString recordPathFor(const QString& backupFile);
};

QString backupKindName(BackupKind kind);

} // namespace velmo
