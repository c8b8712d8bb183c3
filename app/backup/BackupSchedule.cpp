#include "BackupSchedule.h"

namespace velmo {
namespace {

bool sameDay(DateTime a, DateTime b)
{
    const LocalFields x = a.local();
    const LocalFields y = b.local();
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

} // namespace

bool BackupSchedule::dueAtStart(std::optional<DateTime> last, DateTime now)
{
    return dueWhileRunning(last, now) || !sameDay(*last, now);
}

bool BackupSchedule::dueWhileRunning(std::optional<DateTime> last, DateTime now)
{
    return !last || *last > now || now - *last >= kInterval;
}

bool BackupSchedule::warnNow(std::optional<DateTime> lastVerified, std::optional<DateTime> lastWarned, DateTime now,
    std::optional<DateTime> since)
{
    if (lastWarned && sameDay(*lastWarned, now))
        return false;
    // With no verified backup ever, the 3 days count from when the desk first looked (`since`).
    const std::optional<DateTime> from = lastVerified ? lastVerified : since;
    return from && now - *from >= kWarnAfter;
}

} // namespace velmo
