#pragma once

#include "core/DateTime.h"

#include <optional>

namespace velmo {

// When the desk backs itself up: at the first start of a day, and every 24 hours while it runs.
// Pure functions of the last scheduled backup and now (local calendar days), tested with a set clock.
class BackupSchedule {
public:
    static constexpr Micros kInterval = std::chrono::hours(24);
    // How long without a verified backup before the owner is warned (once a day).
    static constexpr Micros kWarnAfter = std::chrono::hours(72);

    // At start: none yet, none made today, or the last is 24 hours old (or in the future: the
    // clock was set back, and the last one cannot be trusted to say when the next is due).
    static bool dueAtStart(std::optional<DateTime> last, DateTime now);
    // While running: none yet, or the last is 24 hours old (or in the future).
    static bool dueWhileRunning(std::optional<DateTime> last, DateTime now);
    // Whether to warn now: no verified backup for 3 days and no warning given today.
    static bool warnNow(std::optional<DateTime> lastVerified, std::optional<DateTime> lastWarned, DateTime now,
        std::optional<DateTime> since);
};

} // namespace velmo
