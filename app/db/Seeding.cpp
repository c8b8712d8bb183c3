/*
 * Writes three fixed rows in turn, all stamped with a single reading of the clock. Conflicting
 * inserts are ignored, so a repeated run leaves existing rows as they are. A failure returns
 * before the later inserts are tried, and nothing here undoes the earlier ones.
 */
#include "Seeding.h"

#include "BuildSettings.h"
#include "LocalDatabase.h"
#include "Records.h"
#include "core/Clock.h"

namespace velmo {

Status seedDatabase(LocalDatabase& db, const Clock& clock)
{
    const DateTime now = clock.now();
    const QString zero = QStringLiteral("0.0");
    ConsoleTypeCompanion type;
    type.id = -1;
    type.name = QStringLiteral("Default");
    type.addedDate = now;
    type.thirtyMinute = type.noble = type.uprising = type.worrier = type.masterChief = type.predator = zero;
    type.multiplayer = type.microphone = zero;
    if (auto r = db.insert(type, InsertMode::OrIgnore); !r)
        return Status::of(r);

    UserCompanion guest;
    guest.id = -1;
    guest.name = QStringLiteral("Guest");
    guest.addedDate = now;
    guest.playTime = 0;
    guest.owning = QStringLiteral("00.00");
    if (auto r = db.insert(guest, InsertMode::OrIgnore); !r)
        return Status::of(r);

    // Stored verbatim, in neither password form: no typed password opens the seed attendant.
    TimerCompanion seedTimer;
    seedTimer.id = -1;
    seedTimer.name = QStringLiteral("Timer");
    seedTimer.addedDate = now;
    seedTimer.password = QString::fromLatin1(build::kSeedTimerPassword);
    // Ignoring a conflict matters here too: an attendant row already stored keeps its own name and
    // password.
    return Status::of(db.insert(seedTimer, InsertMode::OrIgnore));
}

} // namespace velmo
