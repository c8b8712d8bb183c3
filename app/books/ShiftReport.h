#pragma once

#include "ShiftData.h"

#include <QList>
#include <QString>

namespace velmo {

// What a shift took and what its drawer should hold. Money is in GH₵, rounded to the pesewa.
struct ShiftReport {
    struct Share {
        QString label; // a console's name, or an hour's start ("14:00")
        DateTime start; // for an hour: its start; unused for a console
        double amount = 0.0;
        bool operator==(const Share&) const = default;
    };

    ShiftData shift;
    DateTime until; // the end of its takings: its end, or now while it is current
    QList<Share> byConsole; // the largest takings first
    QList<Share> byHour; // in time order, only the hours that took something
    double takings = 0.0;
    int playsSold = 0; // plays charged in the shift
    qint64 secondsSold = 0; // play time charged in the shift
    double payments = 0.0; // customers' "Pay"
    double credit = 0.0; // customers' "Borrow"

    // Opening float + takings + payments - credit.
    double expectedCash() const;
    // Counted cash - expected cash; meaningful once the shift is closed.
    double difference() const;
};

} // namespace velmo
