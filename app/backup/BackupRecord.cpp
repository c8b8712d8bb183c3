/*
 * Converts a backup's check record to JSON text and back, and derives the path where that text is
 * kept. backupKindName() supplies the words for both directions, so changing one of them changes
 * how existing records are read. The file path and the problem text are not written: the reader
 * gets the path from its caller, and the problem is worked out afresh at each listing.
 */
#include "BackupRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

QString backupKindName(BackupKind kind)
{
    switch (kind) {
    case BackupKind::BeforeUpgrade:
        return QStringLiteral("before-upgrade");
    case BackupKind::BeforeRestore:
        return QStringLiteral("before-restore");
    case BackupKind::Scheduled:
        break;
    }
    // Scheduled leaves the switch to get here. A new kind without its own case would also be
    // written as "scheduled".
    return QStringLiteral("scheduled");
}

QByteArray BackupRecord::toJson() const
{
    QJsonObject counts;
    for (auto it = rowCounts.cbegin(); it != rowCounts.cend(); ++it)
        counts.insert(it.key(), it.value());
    QJsonObject o {
        {QStringLiteral("kind"), backupKindName(kind)},
        {QStringLiteral("madeAt"), madeAt.secondsSinceEpoch()},
        {QStringLiteral("size"), size},
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("plays"), plays},
        {QStringLiteral("rowCounts"), counts},
        {QStringLiteral("sha256"), digest},
        {QStringLiteral("verified"), verified},
    };
    // The key is left out when there is no sale, so the reader can tell that from a sale at second
    // 0.
    if (lastSale)
        o.insert(QStringLiteral("lastSale"), *lastSale);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<BackupRecord> BackupRecord::fromJson(const QByteArray& json, const QString& file)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // These two fields are required, because a record without a time or a digest can be neither
    // ordered nor compared. The others fall back to zero, empty or false.
    if (!o.value(QStringLiteral("madeAt")).isDouble() || !o.value(QStringLiteral("sha256")).isString())
        return std::nullopt;
    BackupRecord r;
    r.file = file;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    // A missing or unknown kind is read as Scheduled, so that backup takes part in the daily,
    // weekly and monthly rotation.
    r.kind = kind == backupKindName(BackupKind::BeforeUpgrade) ? BackupKind::BeforeUpgrade
        : kind == backupKindName(BackupKind::BeforeRestore)    ? BackupKind::BeforeRestore
                                                               : BackupKind::Scheduled;
    r.madeAt = DateTime::fromSeconds(o.value(QStringLiteral("madeAt")).toInteger());
    r.size = o.value(QStringLiteral("size")).toInteger();
    r.schemaVersion = o.value(QStringLiteral("schemaVersion")).toInt();
    r.plays = o.value(QStringLiteral("plays")).toInteger();
    if (o.contains(QStringLiteral("lastSale")))
        r.lastSale = o.value(QStringLiteral("lastSale")).toInteger();
    const QJsonObject counts = o.value(QStringLiteral("rowCounts")).toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        r.rowCounts.insert(it.key(), it.value().toInteger());
    r.digest = o.value(QStringLiteral("sha256")).toString();
    // A missing flag reads as false, so the backup is listed as not having passed its check.
    r.verified = o.value(QStringLiteral("verified")).toBool();
    return r;
}

QString BackupRecord::recordPathFor(const QString& backupFile)
{
    // "db-20261216-140307.sqlite" loses seven characters and becomes "db-20261216-140307.json". A
    // name without that ending simply has ".json" added.
    QString base = backupFile;
    if (base.endsWith(QLatin1String(".sqlite")))
        base.chop(7);
    return base + QStringLiteral(".json");
}

} // namespace velmo
