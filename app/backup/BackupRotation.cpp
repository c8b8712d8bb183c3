/*
 * Chooses the backups to delete by first collecting the ones to keep. The daily, weekly and
 * monthly passes each add to one shared set, so a backup survives if a single rule wants it, and
 * one file can serve several rules. Copies made before a change are counted separately. Unverified
 * backups never enter the set and are judged at the end by their age against the oldest kept one.
 */
#include "BackupRotation.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace velmo {
namespace {

QDate localDate(DateTime t)
{
    const LocalFields f = t.local();
    return QDate(int(f.year), f.month, f.day);
}

// Keeps the newest backup of each of the first `count` periods, `newestFirst` being sorted.
template <class PeriodOf>
void keepPerPeriod(const QList<const BackupRecord*>& newestFirst, int count, PeriodOf periodOf, QSet<QString>& kept)
{
    QSet<qint64> periods;
    for (const BackupRecord* b : newestFirst) {
        const qint64 period = periodOf(localDate(b->madeAt));
        if (periods.contains(period))
            continue;
        // Periods without a backup do not use up the count. With a count of 2 and backups on the
        // 10th (two of them) and the 8th, the newer one of the 10th and the one of the 8th are
        // kept. A count of 0 keeps nothing.
        if (periods.size() >= count)
            break;
        periods.insert(period);
        kept.insert(b->file);
    }
}

} // namespace

QStringList BackupRotation::toRemove(const QList<BackupRecord>& backups, const RotationLimits& limits)
{
    // The pointers refer into `backups`, which must stay unchanged while they are in use.
    QList<const BackupRecord*> scheduled;
    QList<const BackupRecord*> beforeChanges;
    for (const BackupRecord& b : backups) {
        if (!b.verified)
            continue;
        (b.kind == BackupKind::Scheduled ? scheduled : beforeChanges) << &b;
    }
    const auto newestFirst = [](const BackupRecord* a, const BackupRecord* b) {
        return a->madeAt != b->madeAt ? a->madeAt > b->madeAt : a->file > b->file;
    };
    std::sort(scheduled.begin(), scheduled.end(), newestFirst);
    std::sort(beforeChanges.begin(), beforeChanges.end(), newestFirst);

    QSet<QString> kept;
    keepPerPeriod(
        scheduled, limits.daily, [](QDate d) { return d.toJulianDay(); }, kept);
    // A week is identified by the day number of its Monday: a Wednesday (3) goes back two days.
    // This holds across the turn of a year.
    keepPerPeriod(
        scheduled, limits.weekly, [](QDate d) { return d.toJulianDay() - (d.dayOfWeek() - 1); }, kept);
    // Months are numbered without gaps: December 2026 is 24324 and January 2027 is 24325.
    keepPerPeriod(
        scheduled, limits.monthly, [](QDate d) { return qint64(d.year()) * 12 + d.month(); }, kept);
    for (int i = 0; i < beforeChanges.size() && i < limits.beforeChanges; ++i)
        kept.insert(beforeChanges[i]->file);

    // Both kinds count here, so an old copy from before an upgrade can set this age.
    std::optional<DateTime> oldestKept;
    for (const BackupRecord& b : backups)
        if (kept.contains(b.file) && (!oldestKept || b.madeAt < *oldestKept))
            oldestKept = b.madeAt;
    QStringList removed;
    for (const BackupRecord& b : backups) {
        if (kept.contains(b.file))
            continue;
        if (!b.verified && oldestKept && b.madeAt > *oldestKept)
            continue;
        if (!b.verified && !oldestKept)
            continue; // nothing better to keep: leave it for the owner to judge
        removed << b.file;
    }
    return removed;
}

} // namespace velmo
