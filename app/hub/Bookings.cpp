#include "Bookings.h"

#include "cloud/DocumentStore.h"
#include "context/AppContext.h"

#include <QTimer>

namespace velmo {

void deleteBooking(AppContext& ctx, const DocumentFields& booking, QObject* context,
                   std::function<void(BookingDeletion)> done)
{
    BookingList& bookings = ctx.bookings();
    const qsizetype at = bookings.indexOf(booking);
    if (at < 0) {
        QTimer::singleShot(0, context ? context : &ctx.broadcasts(), [done] { done({true, Status()}); });
        return;
    }
    const Result<QString> uid = ctx.account().currentUid();
    bookings.removeAt(at);
    if (!uid) {
        QTimer::singleShot(0, context ? context : &ctx.broadcasts(),
                           [done, why = uid.error()] { done({false, Status::failure(why)}); });
        return;
    }
    DocumentArray rest;
    for (const DocumentFields& entry : bookings)
        rest.append(entry);
    ctx.documents().merge(QStringLiteral("hub/") + *uid, {{QStringLiteral("bookedConsole"), rest}}, context,
                          [done](Status written) { done({false, written}); });
}

} // namespace velmo
