#pragma once

#include "core/DateTime.h"

#include <QList>
#include <QString>

namespace velmo {

// What the desk took over a period of days, from its itemised charges and balance history. Money is
// in GH₵, rounded to the pesewa.
struct PeriodReport {
    struct Share {
        QString label;
        double amount = 0.0;
        bool operator==(const Share&) const = default;
    };
    // Hours of play sold on a console in one hour of the day (0 to 23), over the whole period.
    struct Occupancy {
        QString console;
        int hour = 0;
        double hours = 0.0;
        bool operator==(const Occupancy&) const = default;
    };
    struct Customer {
        QString name;
        int plays = 0;
        double amount = 0.0;
        bool operator==(const Customer&) const = default;
    };
    // A day whose sales entry holds more than its itemised charges: charged before the books began.
    struct Unitemised {
        QString day;
        double amount = 0.0;
        bool operator==(const Unitemised&) const = default;
    };

    DateTime from; // the first instant of the period
    DateTime until; // the first instant after it
    double takings = 0.0;
    int plays = 0;
    qint64 secondsSold = 0;
    double payments = 0.0;
    double credit = 0.0;
    QList<Share> perDay; // in time order, the days that took something
    QList<Share> perConsole; // the largest first
    QList<Share> perConsoleType;
    QList<Share> perAttendant;
    QList<Occupancy> occupancy; // by console, then hour
    QList<Customer> busiestCustomers; // the most plays first, named customers only
    QList<Unitemised> unitemised; // in time order

    bool operator==(const PeriodReport&) const = default;
};

} // namespace velmo
