#pragma once

#include <QDate>
#include <QString>

#include <utility>

namespace velmo {

// The periods the Reports page offers, and the days each one covers.
namespace reportperiod {

enum class Kind { Today, ThisWeek, ThisMonth, Range };

// The first and last day of `kind` around `today`: the week runs Monday to Sunday, the month from
// its first day, both up to today. A picked range is `first` to `last`, in whichever order they came.
std::pair<QDate, QDate> days(Kind kind, QDate today, QDate first = {}, QDate last = {});

// The period as people read it: "December 16, 2026", or "December 1, 2026 to December 16, 2026".
QString describe(QDate first, QDate last);

} // namespace reportperiod
} // namespace velmo
