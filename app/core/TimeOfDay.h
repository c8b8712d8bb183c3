#pragma once

#include "DateTime.h"

#include <chrono>

// Durations that play records carry as local date-times whose time of day is the duration
// (dated around year -1). A duration never reaches 24 hours: adding wraps past midnight.
namespace velmo::timeofday {

// The duration h:m:s, built the way stored values were always built: year 0, month 0, day 0,
// so the date is a day of year -1.
DateTime make(int hours, int minutes, int seconds = 0);
// The zero value written when a play record is stopped.
DateTime zero();
// The default purchase of one hour.
DateTime oneHour();

// The duration a value encodes: its local hours, minutes and seconds.
std::chrono::seconds hms(DateTime value);
// Its hours and minutes only (seconds dropped).
std::chrono::seconds hoursMinutes(DateTime value);

// `value` minus the time of day of `now` (hours, minutes and seconds): the time left until an
// end instant, modulo 24 hours, encoded as a time-of-day duration.
DateTime minusTimeOfDay(DateTime value, DateTime now);
// `value` minus the hours and minutes of `now`.
DateTime minusHoursMinutes(DateTime value, DateTime now);

} // namespace velmo::timeofday
