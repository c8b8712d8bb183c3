#pragma once

#include "PeriodReport.h"
#include "core/Result.h"

#include <QDate>

#include <atomic>

namespace velmo::sql {
class Connection;
}

namespace velmo {

// The owner's reports over a period, read from the books on a connection of the caller's (the
// reading connection, off the UI thread): totals, takings per day, console, console type and
// attendant, the occupancy of each console by hour of the day, the busiest customers, and the
// days whose takings were charged before the books began.
namespace reports {

// The days `first` to `last`, both included, as instants: [start of first, start of the day after last).
std::pair<DateTime, DateTime> periodOf(QDate first, QDate last);

// How many customers the busiest list holds.
inline constexpr int kBusiestCustomers = 10;

// Reads the report; stops with "interrupted" when `cancelled` is set while it reads.
Result<PeriodReport> compute(
    sql::Connection& connection, QDate first, QDate last, const std::atomic<bool>* cancelled = nullptr);

} // namespace reports
} // namespace velmo
