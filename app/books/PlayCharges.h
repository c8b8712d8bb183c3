#pragma once

#include "ChargeItemData.h"
#include "core/Result.h"

#include <QList>

namespace velmo::sql {
class Connection;
}

namespace velmo {

// What one play was charged, portion by portion, as the books itemised it, beside the play's own
// total. Plays charged before the books began have no items (or fewer than their total): the
// difference is told, never made up.
struct PlayCharges {
    qint64 recordId = 0;
    bool recordFound = false;
    double recordCost = 0.0; // the play's `time_cost`
    QList<ChargeItemData> items; // in the order they were charged
    double itemised = 0.0; // the items' sum, to the pesewa

    // What the play's total holds beyond its items (charged before they were itemised), 0 when
    // nothing. A play resumed on a later day starts its total again, so it can hold less than its
    // items: that is not a gap.
    double unitemised() const;

    // Reads the play `recordId` and its items in one read, on a connection of the caller's (the
    // reading connection, off the UI thread, in the program).
    static Result<PlayCharges> read(sql::Connection& connection, qint64 recordId);
};

} // namespace velmo
