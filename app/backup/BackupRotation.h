#pragma once

#include "BackupRecord.h"

#include <QList>
#include <QStringList>

namespace velmo {

// How many scheduled backups are kept: the newest of each of the last `daily` days that have one,
// of the last `weekly` weeks (Monday to Sunday) and of the last `monthly` months. Owner's settings.
struct RotationLimits {
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
    // The copies taken before an upgrade or a restore are kept apart: the newest few of them.
    int beforeChanges = 3;
};

// Which backups go. A pure function of the list, the limits and local time (days, weeks and months
// are the desk's local calendar). A backup that is not verified (damaged after it was made) is
// never the one kept for its period; it stays while it is newer than the oldest kept backup, so the
// owner sees it marked, and goes with the rest of its age.
class BackupRotation {
public:
    // The files of `backups` to delete.
    static QStringList toRemove(const QList<BackupRecord>& backups, const RotationLimits& limits);
};

} // namespace velmo
