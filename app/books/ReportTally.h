#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velmo {

// What the books hold for one stretch of time (a day, a month, or the part of a period read live),
// summed so that stretches add up to the report of a longer period exactly: money in whole
// millionths of a cedi (sums of whole numbers do not depend on their order), play time in seconds.
//
// Plays are counted once in the report however many stretches charged them: each stretch counts its
// distinct plays and lists, in `shared`, those that also have charges outside it, so the report
// counts the listed ones once over all stretches and the others stretch by stretch.
struct ReportTally {
    struct Day {
        qint64 amount = 0;
        qint64 firstAt = 0; // the first charge to the day's entry in the stretch: its instant and row id
        qint64 firstId = 0;
    };
    struct Customer {
        int plays = 0;
        qint64 amount = 0;
    };
    struct Shared {
        qint64 record = 0;
        QStringList customers; // the named customers it was charged to in the stretch
    };

    qint64 takings = 0;
    qint64 secondsSold = 0;
    qint64 payments = 0;
    qint64 credit = 0;
    int plays = 0;
    QHash<QString, Day> days; // by the sales entry's date text
    QHash<QString, qint64> consoles;
    QHash<QString, qint64> consoleTypes;
    QHash<QString, qint64> attendants;
    QHash<QString, std::array<qint64, 24>> occupancy; // seconds sold by console and hour of the day
    QHash<QString, Customer> customers; // named customers only
    QList<Shared> shared;

    // The stored form, and back (nothing for bytes of another form or damaged ones).
    QByteArray toBytes() const;
    static std::optional<ReportTally> fromBytes(const QByteArray& bytes);
};

} // namespace velmo
