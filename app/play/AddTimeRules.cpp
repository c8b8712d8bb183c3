#include "AddTimeRules.h"

#include "PortionList.h"
#include "core/TimeOfDay.h"

namespace velmo {

AddedTime addedTime(const AddTimeRequest& request, DateTime now)
{
    if (request.mode == TimeMode::Purchased)
        return {timeofday::hoursMinutes(request.picked), request.picked};
    // End-time mode: the picked value is the new end as a time of day; what is added is the time
    // from now until then.
    const DateTime portion = timeofday::minusHoursMinutes(request.picked, now);
    return {timeofday::hoursMinutes(portion), portion};
}

Result<RecordCompanion> addTimeChange(const RecordData& record, const AddTimeRequest& request, DateTime now)
{
    const Result<PortionList> list = PortionList::parse(record.timePurchasedList);
    if (!list)
        return Result<RecordCompanion>::failure(list.error());
    const AddedTime added = addedTime(request, now);

    RecordCompanion change;
    change.timePurchased = record.timePurchased + added.added;
    change.endTime = request.mode == TimeMode::Purchased ? record.endTime + timeofday::hoursMinutes(request.picked)
                                                         : request.picked;
    change.canDeleteRecord = true;
    change.bonus = request.bonus;

    // What stays to be charged. The base list names the purchase so far explicitly, so that a
    // later addition (or a bonus) is not swept into a charge of the whole `time_purchased`.
    const PortionList base = list->isEmpty() ? PortionList::of(record.timePurchased) : *list;
    if (request.fromAlert) {
        // Time-up has just charged everything that was open. Paid time starts a fresh list; free
        // time leaves nothing to charge (keeping the base list would charge it a second time).
        if (request.bonus) {
            change.timePurchasedList = QString();
            change.moneyAdded = true;
        } else {
            change.timePurchasedList = PortionList::of(added.portion).text();
            change.moneyAdded = false;
        }
    } else if (!record.moneyAdded) {
        PortionList next = base;
        if (!request.bonus)
            next.append(added.portion);
        change.timePurchasedList = next.text();
    } else if (request.bonus) {
        // Everything so far was charged at the pause; free time adds nothing to charge, so the list
        // and `money_added` stay as they are (clearing `money_added` would charge the whole
        // purchase, the free time included, at time-up).
        change.timePurchasedList = record.timePurchasedList;
    } else {
        PortionList next = *list;
        next.append(added.portion);
        change.timePurchasedList = next.text();
        change.moneyAdded = false;
    }
    return change;
}

} // namespace velmo
