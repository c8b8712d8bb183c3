/*
 * Turns a chosen period into its first and last day, and words such a pair in US English.
 */
#include "ReportPeriod.h"

#include <QLocale>

namespace velmo::reportperiod {

std::pair<QDate, QDate> days(Kind kind, QDate today, QDate first, QDate last)
{
    switch (kind) {
    case Kind::Today:
        return {today, today};
    case Kind::ThisWeek:
        // dayOfWeek() counts from Monday as 1, so a Wednesday, 3, goes back two days.
        return {today.addDays(1 - today.dayOfWeek()), today};
    case Kind::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case Kind::Range:
        break;
    }
    // Gaps are filled before the comparison, which means nothing for invalid dates; a range
    // without a last day covers one day.
    if (!first.isValid())
        first = today;
    if (!last.isValid())
        last = first;
    if (last < first)
        std::swap(first, last);
    return {first, last};
}

QString describe(QDate first, QDate last)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString pattern = QStringLiteral("MMMM d, yyyy");
    if (first == last)
        return english.toString(first, pattern);
    return QStringLiteral("%1 to %2").arg(english.toString(first, pattern), english.toString(last, pattern));
}

} // namespace velmo::reportperiod
