#pragma once

#include "cloud/DocumentValue.h"
#include "core/DateTime.h"
#include "core/Result.h"

#include <QStringList>

namespace velmo {

class LocalDatabase;

// The console board (`consoles`/uid) as the desk's own state makes it: one map per console key,
// {status, console, user, endTime}, the form a status change writes. A busy console carries its
// running play's customer and end; any other console carries neither. The catch-up compares it with
// the board the cloud holds and sends only what differs.
struct BoardState {
    QStringList names; // every console, in the table's order
    DocumentFields entries; // console key -> the console's map

    // A console's map after a status change.
    static DocumentFields consoleEntry(
        const QString& console, const QString& status, const QString& customer, DateTime endTime);

    // Reads the consoles and their running plays. `now` places an end the record keeps only by its
    // time of day (the next time that time comes). Of two consoles with the same key a busy one wins,
    // else the later one, so a customer is never offered a console in use.
    static Result<BoardState> ofDesk(LocalDatabase& db, DateTime now);

    // What to merge into a board document holding `board` so that every console shows what the desk
    // shows: each entry that is missing or differs in console, status or end (to the second), and the
    // names when the board has none (the cloud lost the upload). The entry under the names' own key
    // (`consoles`) is never written: the names live there.
    DocumentFields changesTo(const DocumentFields& board) const;
};

} // namespace velmo
