/*
 * Turns a point in time into US English text in one of a few fixed patterns. The enum overload
 * splits the value into local calendar fields and builds the text with small helpers; the overload
 * taking a name only looks it up and hands over. Month names come from a table here, so the
 * system's language does not change them.
 */
#include "DateFormats.h"

#include <array>

namespace velmo {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};

QString monthName(int month, bool abbreviated)
{
    // `month` counts from 1; at() throws for anything outside 1 to 12.
    const QString full = QString::fromLatin1(kMonthNames.at(std::size_t(month - 1)));
    return abbreviated ? full.left(3) : full;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Hour 0 gives 12, 12 stays 12 and 13 gives 1, so midnight reads 12 AM and noon 12 PM.
int hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

QString amPm(int hour) { return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); }

} // namespace

QString formatDate(DateTime value, DateFormat format)
{
    const LocalFields f = value.local();
    switch (format) {
    case DateFormat::YearMonthDayLong:
        return QStringLiteral("%1 %2, %3").arg(monthName(f.month, false)).arg(f.day).arg(f.year);
    case DateFormat::YearMonthDayShort:
        return QStringLiteral("%1 %2, %3").arg(monthName(f.month, true)).arg(f.day).arg(f.year);
    case DateFormat::HourMinuteSecond:
    case DateFormat::Clock24:
        return QStringLiteral("%1:%2:%3").arg(two(f.hour), two(f.minute), two(f.second));
    case DateFormat::HourMinuteZone:
        // The hour stays unpadded here, unlike in DayMonthYearTime: 14:03 reads "2:03" in this
        // pattern and "02:03" in that one.
        return QStringLiteral("%1:%2 %3 %4").arg(hour12(f.hour)).arg(two(f.minute), amPm(f.hour), value.zoneAbbreviation());
    case DateFormat::DayMonthYearTime:
        return QStringLiteral("%1 %2, %3  %4:%5 %6")
            .arg(f.day)
            .arg(monthName(f.month, true))
            .arg(f.year)
            .arg(two(hour12(f.hour)), two(f.minute), amPm(f.hour));
    }
    return {};
}

QString formatDate(DateTime value, QStringView patternName)
{
    static const std::array<std::pair<QStringView, DateFormat>, 6> kNames = {{
        {u"yMMMMd", DateFormat::YearMonthDayLong},
        {u"yMMMd", DateFormat::YearMonthDayShort},
        {u"Hms", DateFormat::HourMinuteSecond},
        {u"HH:mm:ss", DateFormat::Clock24},
        {u"jmz", DateFormat::HourMinuteZone},
        {u"d MMM, y  hh:mm a", DateFormat::DayMonthYearTime},
    }};
    // Names must match exactly, including case and the double space in the last one; "hms" finds
    // nothing.
    for (const auto& [name, format] : kNames)
        if (name == patternName)
            return formatDate(value, format);
    return {};
}

} // namespace velmo
