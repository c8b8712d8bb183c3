/*
 * Maps the page's sort keys to a fixed set of column names, so query text is built from these
 * literals and not from the key itself, and rounds purchased durations to their billed length.
 */
#include "RecordsQuery.h"

#include <array>

namespace velmo {

void RecordsView::clickHeading(const QString& key)
{
    sortKey = key;
    descending = !descending;
}

QString recordsSortColumn(const QString& sortKey)
{
    static const std::array<std::pair<const char*, const char*>, 4> keys = {{
        {"sort-record-user", "user"},
        {"sort-record-console", "console"},
        {"sort-record-startTime", "start_time"},
        {"sort-record-timer", "timer"},
    }};
    for (const auto& [key, column] : keys)
        if (sortKey == QLatin1String(key))
            return QString::fromLatin1(column);
    return {};
}

DateTime billedDuration(DateTime timePurchased)
{
    const int minutes = timePurchased.local().minute;
    int stepped = 0;
    if (minutes >= 1 && minutes <= 30)
        stepped = 30;
    else if (minutes > 30)
        stepped = 60;
    // Adds only the difference: 1:10 gains 20 minutes and becomes 1:30, 1:45 gains 15 and becomes
    // 2:00.
    return timePurchased + std::chrono::minutes(stepped - minutes);
}

} // namespace velmo
