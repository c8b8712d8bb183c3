#pragma once

#include "core/DateTime.h"

#include <QString>

namespace velmo {

// What the records page shows: the sort key and direction and the search text. Lives with the page.
struct RecordsView {
    QString sortKey = QStringLiteral("sort-record-startTime");
    bool descending = true;
    QString search;

    // A click on a sortable heading: that key, and the direction flipped whether or not the key changed.
    void clickHeading(const QString& key);
};

// The table column a sort key orders by; empty for an unknown key.
QString recordsSortColumn(const QString& sortKey);

// The billed length of a purchase: its minutes brought up to the half-hour step (1 to 30 minutes
// count as 30, 31 to 59 as a full hour), as a time-of-day duration.
DateTime billedDuration(DateTime timePurchased);

} // namespace velmo
