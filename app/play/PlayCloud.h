#pragma once

#include "core/DateTime.h"

#include <QString>

namespace velmo {

// The cloud mirror of what the play operations do locally: a console's Free/Busy status on the
// hub's console board, and an online customer's paused play. Calls are fire-and-forget: the local
// database is the source of truth, and a failed cloud write is neither reported to the operation
// nor retried. The operations decide when to call (console list uploaded, customer uid present).
class PlayCloud {
public:
    virtual ~PlayCloud() = default;

    // `console` is busy for `customer` (may be empty) until `endTime`.
    virtual void setBusy(const QString& console, const QString& customer, DateTime endTime) = 0;
    virtual void setFree(const QString& console) = 0;
    // The online customer `uid` paused on `console` with `timeRemaining` (a time-of-day duration)
    // left, at the instant `pausedAt`.
    virtual void setPaused(const QString& uid, const QString& console, DateTime timeRemaining, DateTime pausedAt) = 0;
    // The online customer `uid` has no paused play any more.
    virtual void setResumed(const QString& uid) = 0;
};

// Writes nothing: serves the program until the hub's document store is connected.
class NoPlayCloud final : public PlayCloud {
public:
    void setBusy(const QString&, const QString&, DateTime) override {}
    void setFree(const QString&) override {}
    void setPaused(const QString&, const QString&, DateTime, DateTime) override {}
    void setResumed(const QString&) override {}
};

} // namespace velmo
