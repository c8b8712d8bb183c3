#pragma once

#include "cloud/DocumentValue.h"
#include "core/Result.h"

#include <QObject>

#include <functional>

namespace velmo {

class AppContext;

// How a booking deletion ended: the booking was no longer in the list (`gone`), or it left the list
// and `written` says whether the cloud took the shorter list.
struct BookingDeletion {
    bool gone = false;
    Status written;
};

// Deletes `booking` (found by its fields, not by its place: the list may have changed since it was
// shown) from the booking list at once, then writes the remaining list to the hub document. A
// failed write leaves the local list short; the next hub snapshot brings the cloud's list back.
void deleteBooking(AppContext& ctx, const DocumentFields& booking, QObject* context,
                   std::function<void(BookingDeletion)> done);

} // namespace velmo
