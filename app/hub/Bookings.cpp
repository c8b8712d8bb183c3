/*
 * Changes the desk's booking list, tells the screens about it, and passes deletions on to the hub
 * document. deleteBooking shortens the local list through setBookings first and asks the cloud
 * afterwards, so the screens don't wait for the network. Its outcome arrives later through done.
 */
#include "Bookings.h"

#include "cloud/DocumentStore.h"

#include <QTimer>

namespace velmo {

namespace {
const QString kBookedConsole = QStringLiteral("bookedConsole");
} // namespace

void setBookings(AppContext& ctx, BookingList bookings)
{
    BookingList& current = ctx.bookings();
    if (bookings == current)
        return;
    // Taken before the move, because current refers to the context's own list.
    const qsizetype before = current.size();
    current = std::move(bookings);
    emit ctx.broadcasts().bookingsChanged();
    // Going from 3 bookings to 2 sends only bookingsChanged; from 1 to 0 also sends
    // shellRefresh(false).
    if (current.size() > before)
        emit ctx.broadcasts().shellRefresh(true);
    else if (current.isEmpty())
        emit ctx.broadcasts().shellRefresh(false);
}

void deleteBooking(
    AppContext& ctx, const DocumentValue& booking, QObject* context, std::function<void(BookingDeletion)> done)
{
    BookingList rest = ctx.bookings();
    // Removes every equal entry, so exact duplicates go together.
    if (rest.removeAll(booking) == 0) {
        // Posted through the event loop, so done does not run before this function has returned.
        // It is dropped if its context object is destroyed first.
        QTimer::singleShot(0, context ? context : &ctx.broadcasts(), [done] { done({true, Status()}); });
        return;
    }
    const Result<QString> uid = ctx.account().currentUid();
    setBookings(ctx, std::move(rest));
    // With no account to write to, the booking still leaves the local list and done reports the
    // failure.
    if (!uid) {
        QTimer::singleShot(0, context ? context : &ctx.broadcasts(),
                           [done, why = uid.error()] { done({false, Status::failure(why)}); });
        return;
    }
    // Only this entry, as it came: writing back the desk's copy of the list would erase a booking
    // the companion app added since the desk's last snapshot.
    ctx.documents().changeArrays(QStringLiteral("hub/") + *uid,
        {ArrayChange {ArrayChange::Kind::Remove, kBookedConsole, {booking}}}, context, [done](Status written) {
            done({false, written});
        });
}

QString bookingNote(const BookingList& bookings, const QString& console)
{
    if (console.isEmpty())
        return {};
    QStringList customers;
    for (const DocumentValue& booking : bookings)
        if (booking.value(QStringLiteral("console")).toString() == console)
            customers.append(booking.value(QStringLiteral("name")).toString());
    if (customers.isEmpty())
        return {};
    return console + QStringLiteral(" is booked by ") + customers.join(QStringLiteral(", "));
}

} // namespace velmo
