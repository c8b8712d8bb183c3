#pragma once

#include "PlayRequests.h"
#include "core/Result.h"
#include "db/Records.h"

namespace velmo {

// The columns an addition of time writes to `record` (as the Add Extra Time dialog saw it) at
// `now`: the larger purchase, the later end, the delete permission, the bonus flag, and which
// portions are left to charge. Fails only when the record's portion list cannot be read.
Result<RecordCompanion> addTimeChange(const RecordData& record, const AddTimeRequest& request, DateTime now);

// The duration an addition adds and the portion it puts in the list.
struct AddedTime {
    std::chrono::seconds added; // hours and minutes only
    DateTime portion;           // a time-of-day duration
};
AddedTime addedTime(const AddTimeRequest& request, DateTime now);

} // namespace velmo
