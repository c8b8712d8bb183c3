/*
 * Converts between microseconds since the epoch and local calendar fields, with integer arithmetic
 * for the dates and the system's zone data for the offset alone. fromLocal() goes from fields to
 * an instant, local() goes back, and toText() prints what local() yields. Instants too far from
 * 1970 borrow the offset of a year between 2008 and 2035. Times before 1970 are negative, so the
 * divisions that split an instant round down.
 */
#include "DateTime.h"

#include <QHashFunctions>

#include <ctime>

namespace velmo {
namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kSecondsPerDay = 86'400;
// Beyond this many seconds from the epoch (either way) the zone data of the system is not trusted.
constexpr qint64 kZoneCutOffSeconds = 0x7FFFFFFF;

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates towards zero, so a negative inexact result is lowered by one: second
    // -1 divided by 86400 gives day -1, the last day of 1969, not day 0.
    qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// Without a product that could overflow near the ends of the range.
constexpr qint64 floorMod(qint64 a, qint64 b)
{
    // For a positive `b` the result lies in 0 to b - 1: -1 modulo 7 gives 6.
    const qint64 r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// Days from 1970-01-01 to the given proleptic Gregorian date (astronomical years).
constexpr qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // Years are counted from March, which puts the leap day at the very end: January 2026 belongs
    // to year 2025.
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // March is month 0 here, so 1 March gives day 0 and 1 April gives (153 + 2) / 5 = 31.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era 4 and doe 135080 add up to 584388 +
    // 135080 = 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 y;
    int m;
    int d;
};
constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // = 145999 still gives year 399, not 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next calendar year, hence the extra year below.
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool isLeapYear(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A year near 2008 that has the same leap-ness and the same weekday of January 1 as `year`.
qint64 equivalentYear(qint64 year)
{
    const qint64 weekdayOfJan1 = floorMod(daysFromCivil(year, 1, 1) + 3, 7); // 0 = Monday
    const qint64 recent = (isLeapYear(year) ? 1956 : 1967) + (weekdayOfJan1 * 12) % 28;
    // Moves the year by whole 28-year steps into 2008 to 2035; 1987, for example, becomes 2015.
    return 2008 + floorMod(recent - 2008, 28);
}

qint64 zoneSeconds(qint64 utcSeconds)
{
    if (utcSeconds > kZoneCutOffSeconds || utcSeconds < -kZoneCutOffSeconds) {
        const qint64 year = civilFromDays(floorDiv(utcSeconds, kSecondsPerDay)).y;
        const qint64 eq = equivalentYear(year);
        // Shifts by the days between the two 1 Januaries, so the day of the year and the time of
        // day are kept.
        utcSeconds += (daysFromCivil(eq, 1, 1) - daysFromCivil(year, 1, 1)) * kSecondsPerDay;
    }
    return utcSeconds;
}

std::tm localTm(qint64 utcSeconds)
{
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(zoneSeconds(utcSeconds));
    localtime_r(&t, &tm);
    return tm;
}

qint64 offsetAt(qint64 utcSeconds) { return localTm(utcSeconds).tm_gmtoff; }

// The zone's standard offset; the zone is read once (tests that switch TZ call tzset() themselves).
qint64 standardOffset()
{
    static const bool zoneRead = (tzset(), true);
    (void)zoneRead;
    // POSIX `timezone` counts seconds west of UTC while tm_gmtoff counts them east, hence the
    // sign: one hour east is -3600 there and 3600 here.
    return -timezone;
}

} // namespace

DateTime DateTime::fromLocal(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                             qint64 millisecond, qint64 microsecond)
{
    // Months outside 1 to 12 carry into the year: month 13 of 2025 is January 2026, month 0 of
    // 2026 is December 2025.
    const qint64 y = year + floorDiv(month - 1, 12);
    const qint64 m = floorMod(month - 1, 12) + 1;
    // Days and smaller units are simply added up, so they may overflow too: day 0 is the last day
    // of the month before.
    const qint64 days = daysFromCivil(y, m, 1) + day - 1;
    const qint64 localSeconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    const qint64 fraction = millisecond * 1000 + microsecond;

    // Find the offset that applies at the resulting instant; near a daylight-saving change the first
    // guess (from the standard offset) may land on the other side, so check once more.
    const qint64 adjustment = standardOffset();
    qint64 offset = offsetAt(localSeconds - adjustment);
    if (offset != adjustment) {
        const qint64 second2 = offsetAt(localSeconds - offset);
        // The second guess is taken only if it holds at the instant it leads to. Take 02:30,
        // skipped when a UTC+1 zone jumps from 02:00 to 03:00: neither offset holds, so 7200 stays
        // and the result is 00:30 UTC, which reads 01:30 locally.
        if (second2 != offset && offsetAt(localSeconds - second2) == second2)
            offset = second2;
    }
    return DateTime((localSeconds - offset) * kMicrosPerSecond + fraction);
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) { return fromMilliseconds(dt.toMSecsSinceEpoch()); }

qint64 DateTime::millisecondsSinceEpoch() const { return floorDiv(m_us, 1000); }

LocalFields DateTime::local() const
{
    const qint64 utcSeconds = floorDiv(m_us, kMicrosPerSecond);
    // Stays non-negative before 1970: -1 microsecond splits into second -1 and fraction 999999.
    const qint64 fraction = floorMod(m_us, kMicrosPerSecond);
    const qint64 localSeconds = utcSeconds + offsetAt(utcSeconds);
    const qint64 days = floorDiv(localSeconds, kSecondsPerDay);
    const qint64 secondOfDay = floorMod(localSeconds, kSecondsPerDay);
    const Civil c = civilFromDays(days);
    LocalFields f;
    f.year = c.y;
    f.month = c.m;
    f.day = c.d;
    f.hour = int(secondOfDay / 3600);
    f.minute = int(secondOfDay / 60 % 60);
    f.second = int(secondOfDay % 60);
    f.millisecond = int(fraction / 1000);
    f.microsecond = int(fraction % 1000);
    // Day 0 was a Thursday, and (0 + 3) % 7 + 1 = 4, so Monday is 1 and Sunday 7.
    f.weekday = int(floorMod(days + 3, 7)) + 1;
    return f;
}

int DateTime::utcOffsetSeconds() const { return int(offsetAt(floorDiv(m_us, kMicrosPerSecond))); }

QString DateTime::zoneAbbreviation() const
{
    const std::tm tm = localTm(floorDiv(m_us, kMicrosPerSecond));
    return tm.tm_zone ? QString::fromLocal8Bit(tm.tm_zone) : QString();
}

// Microseconds are dropped, rounding down, so a round trip through QDateTime is not exact.
QDateTime DateTime::toQDateTime() const { return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch()); }

QString DateTime::toText() const
{
    const LocalFields f = local();
    // The sign is added apart so that padding covers the digits alone: year -5 reads -0005.
    const QString year = f.year < 0 ? QStringLiteral("-%1").arg(-f.year, 4, 10, QLatin1Char('0'))
                                    : QStringLiteral("%1").arg(f.year, 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(year)
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'))
        .arg(f.hour, 2, 10, QLatin1Char('0'))
        .arg(f.minute, 2, 10, QLatin1Char('0'))
        .arg(f.second, 2, 10, QLatin1Char('0'))
        .arg(f.millisecond, 3, 10, QLatin1Char('0'));
}

size_t qHash(DateTime dt, size_t seed) noexcept { return ::qHash(dt.microsecondsSinceEpoch(), seed); }

} // namespace velmo
