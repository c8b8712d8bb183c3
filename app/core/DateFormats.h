#pragma once

#include "DateTime.h"

#include <QString>

namespace velmo {

// The named date patterns the program shows, always in US English.
enum class DateFormat {
    YearMonthDayLong,   // "yMMMMd": "December 16, 2026"
    YearMonthDayShort,  // "yMMMd": "Dec 16, 2026"
    HourMinuteSecond,   // "Hms": "14:03:07"
    Clock24,            // "HH:mm:ss": "14:03:07"
    HourMinuteZone,     // "jmz": "2:03 PM GMT"
    DayMonthYearTime,   // "d MMM, y  hh:mm a": "16 Dec, 2026  02:03 PM"
};

QString formatDate(DateTime value, DateFormat format);
// The same, by the pattern's own name ("yMMMMd", "Hms"...); an unknown name yields an empty text.
QString formatDate(DateTime value, QStringView patternName);

} // namespace velmo
