/*
 * Builds and reads durations kept in the time-of-day part of local date-times.
 */
#include "TimeOfDay.h"

namespace velmo::timeofday {

// Month 0 and day 0 normalise backwards, so make(1, 30) is 01:30 on 30 November of year -1.
DateTime make(int hours, int minutes, int seconds) { return DateTime::fromLocal(0, 0, 0, hours, minutes, seconds); }

DateTime zero() { return make(0, 0, 0); }

DateTime oneHour() { return make(0, 60); }

std::chrono::seconds hms(DateTime value)
{
    const LocalFields f = value.local();
    return std::chrono::seconds(f.hour * 3600 + f.minute * 60 + f.second);
}

std::chrono::seconds hoursMinutes(DateTime value)
{
    const LocalFields f = value.local();
    return std::chrono::seconds(f.hour * 3600 + f.minute * 60);
}

// 00:30 minus a `now` of 23:00 gives 01:30 on the day before, which hms() reads as ninety minutes.
DateTime minusTimeOfDay(DateTime value, DateTime now) { return value - hms(now); }

DateTime minusHoursMinutes(DateTime value, DateTime now) { return value - hoursMinutes(now); }

} // namespace velmo::timeofday
