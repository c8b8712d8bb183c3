#pragma once

#include "core/Result.h"

#include <QString>

namespace velmo {

class LocalDatabase;

// The console type each running or paused play was sold on (the desk's table `play_console_type`,
// by record id). Play records name their console only; a play whose console was deleted while it
// ran is still priced by this type. Each function writes or reads inside the caller's transaction.
class PlayConsoleTypes {
public:
    // Remembers the type of console `console` as that of play `recordId` (nothing when there is no
    // such console).
    static Status remember(LocalDatabase& db, qint64 recordId, const QString& console);
    // Remembers the type of console `console` for every running or paused play on it.
    static Status rememberForConsole(LocalDatabase& db, const QString& console);
    // The type play `recordId` was sold on; empty when none is known.
    static Result<QString> soldOn(LocalDatabase& db, qint64 recordId);
    // The running and paused plays on console `from` follow its rename to `to`.
    static Status followRename(LocalDatabase& db, const QString& from, const QString& to);
};

} // namespace velmo
