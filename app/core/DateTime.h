#pragma once

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <chrono>
#include <compare>

namespace velmo {

using Micros = std::chrono::microseconds;

// Calendar fields of a local date-time. Years are astronomical (year 0 exists, year -1 is before it).
struct LocalFields {
    qint64 year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0;
    int weekday = 4; // 1 = Monday ... 7 = Sunday
    bool operator==(const LocalFields&) const = default;
};

// A local date-time with microsecond resolution, held as microseconds since the epoch.
//
// Play records keep durations as date-times whose time of day is the duration, dated around year -1.
// Local time for years far outside the range the operating system's zone data covers well is
// computed with the UTC offset of an equivalent year (same leap-ness, same weekday of January 1)
// near 2008, so a time of day survives the round trip to seconds and back exactly in every zone,
// and matches the values that earlier installations stored.
class DateTime {
public:
    constexpr DateTime() = default;
    // Stored values beyond about 146,000 years either way (damaged rows) are held at that limit, so
    // the microsecond count and sums of it with durations stay in range.
    static constexpr qint64 kLimitSeconds = (qint64(1) << 62) / 1'000'000;
    static constexpr DateTime fromMicroseconds(qint64 us)
    {
        return DateTime(std::clamp(us, -kLimitSeconds * 1'000'000, kLimitSeconds * 1'000'000));
    }
    static constexpr DateTime fromSeconds(qint64 s)
    {
        return DateTime(std::clamp(s, -kLimitSeconds, kLimitSeconds) * 1'000'000);
    }
    static constexpr DateTime fromMilliseconds(qint64 ms)
    {
        return DateTime(std::clamp(ms, -kLimitSeconds * 1'000, kLimitSeconds * 1'000) * 1'000);
    }
    // Normalises out-of-range fields the calendar way: month 0 is December of the year before,
    // day 0 the last day of the month before, minute 60 the next hour.
    static DateTime fromLocal(qint64 year, qint64 month, qint64 day, qint64 hour = 0, qint64 minute = 0,
                              qint64 second = 0, qint64 millisecond = 0, qint64 microsecond = 0);
    static DateTime fromQDateTime(const QDateTime& dt);

    constexpr qint64 microsecondsSinceEpoch() const { return m_us; }
    qint64 millisecondsSinceEpoch() const;
    // Whole seconds, truncated towards zero: the storage form of a date-time.
    constexpr qint64 secondsSinceEpoch() const { return m_us / 1'000'000; }

    LocalFields local() const;
    int hour() const { return local().hour; }
    int minute() const { return local().minute; }
    int second() const { return local().second; }
    // Offset of local time from UTC at this instant, in seconds (east positive).
    int utcOffsetSeconds() const;
    // Abbreviation of the local zone at this instant ("GMT", "EST").
    QString zoneAbbreviation() const;
    QDateTime toQDateTime() const;

    constexpr DateTime operator+(Micros d) const { return DateTime(m_us + d.count()); }
    constexpr DateTime operator-(Micros d) const { return DateTime(m_us - d.count()); }
    constexpr Micros operator-(DateTime other) const { return Micros(m_us - other.m_us); }
    constexpr auto operator<=>(const DateTime&) const = default;

    // "2024-05-01 14:03:07.000" in local time: the text form used by row records.
    QString toText() const;

private:
    constexpr explicit DateTime(qint64 us) : m_us(us) {}
    qint64 m_us = 0;
};

size_t qHash(DateTime dt, size_t seed = 0) noexcept;

} // namespace velmo
