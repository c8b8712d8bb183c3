#pragma once

#include "core/DateTime.h"
#include "core/Result.h"

#include <QList>
#include <QString>

namespace velmo {

// The purchased portions of a play record that are still to be charged, in the stored form of
// `time_purchased_list`: each portion is a time-of-day duration written as its microseconds since
// the epoch (negative for the year -1 values durations have), joined by "," without blanks; the
// empty text is the empty list. Reading accepts what a JSON array of integers would accept once
// wrapped in brackets. Values are kept as microseconds so a list reads and writes back exactly.
class PortionList {
public:
    PortionList() = default;
    static Result<PortionList> parse(const QString& text);
    static PortionList of(DateTime portion);

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    QList<DateTime> portions() const;
    void append(DateTime portion) { m_entries.append(portion.microsecondsSinceEpoch()); }
    QString text() const;

    bool operator==(const PortionList&) const = default;

private:
    QList<qint64> m_entries;
};

} // namespace velmo
