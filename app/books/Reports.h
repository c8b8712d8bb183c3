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

// Reads the report; stops with "interrupted" when `cancelled` is set while it reads. Whole days and
// months before `today` (the system's date when not given) are summed once and kept in the
// database (on a short connection of its own, so a reading connection works), so that a report
// over years reads those sums and the books of the days since; the report is the same, to the
// pesewa, as the plain reading of every charge. Keeping the sums is never required: a report whose
// sums cannot be written is read all the same.
Result<PeriodReport> compute(sql::Connection& connection, QDate first, QDate last,
    const std::atomic<bool>* cancelled = nullptr, QDate today = QDate());

// Sums and keeps every whole past day and month of the books that is not kept yet (all of them
// before `today`), so that the first report over a long period answers as quickly as the next one.
// Off the UI thread, on a reading connection of the caller's; stops with "interrupted" when
// `cancelled` is set. Nothing to do is not a failure.
Status keepPastDays(sql::Connection& connection, QDate today, const std::atomic<bool>* cancelled = nullptr);

// The same report read plainly, from every charge of the period (for comparison).
Result<PeriodReport> readPlain(
    sql::Connection& connection, QDate first, QDate last, const std::atomic<bool>* cancelled = nullptr);

} // namespace reports
} // namespace velmo
