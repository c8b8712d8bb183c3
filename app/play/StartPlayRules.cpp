/*
 * Decides which optional choices the start play dialog shows by reading the console type and
 * customer tables afresh on each call.
 */
#include "StartPlayRules.h"

#include "Pricing.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {

bool extrasOffered(LocalDatabase& db)
{
    const auto types = db.get<ConsoleTypeData>();
    if (!types)
        return false;
    for (const ConsoleTypeData& t : *types)
        if (!Pricing::isNoMultiplier(t.multiplayer) || !Pricing::isNoMultiplier(t.microphone))
            return true;
    return false;
}

bool customerOffered(LocalDatabase& db)
{
    const auto users = db.get<UserData>(Query().limitedTo(2));
    const auto online = db.get<OnlineUserData>(Query().limitedTo(1));
    // A failed or empty user read leaves this false, so the customer choice is offered;
    // extrasOffered answers a failed read with false instead.
    const bool onlyGuest = users && users->size() == 1;
    return !onlyGuest || (online && !online->isEmpty());
}

} // namespace velmo
