#pragma once

#include "cloud/DocumentValue.h"
#include "context/AppContext.h"
#include "core/Result.h"

#include <QObject>

#include <functional>

namespace velmo {

// How a booking deletion ended: the booking was no longer in the list (`gone`), or it left the list
// and `written` says whether the cloud took it out too.
struct BookingDeletion {
    bool gone = false;
    Status written;
};

// Replaces the booking list and tells who shows it: Broadcasts::bookingsChanged when it differs, and
// the side panels (which mark a non-empty list) when it grew or became empty.
void setBookings(AppContext& ctx, BookingList bookings);

// Deletes `booking` (found by its whole value, not by its place: the list may have changed since it
// was shown) from the booking list at once, then from the hub document's array on the server, which
// takes out exactly that entry and keeps every booking added meanwhile. A failed write leaves the
// local list short; the next hub snapshot brings the cloud's list back.
void deleteBooking(
    AppContext& ctx, const DocumentValue& booking, QObject* context, std::function<void(BookingDeletion)> done);

// The note the start play dialog shows under its console picker: "PS 5 is booked by Ama Mensah" (the
// customers of every booking of that console, in list order); empty when the console has none.
QString bookingNote(const BookingList& bookings, const QString& console);

} // namespace velmo
