#pragma once

#include "PreferenceKeys.h"
#include "core/AccountProvider.h"

#include <QString>

namespace velmo {

class Preferences;

namespace pref {
// The owner whose console board `uploadedConsole` speaks of (absent in files of earlier versions).
// In the key table with the others.
inline constexpr PrefKey<QString> uploadedConsoleUid {QLatin1StringView("uploadedConsoleUid")};
} // namespace pref

// Whether the desk's console list was uploaded to a console board, and to whose: `uploadedConsole`
// is true only together with `uploadedConsoleUid`, the owner it was uploaded for, so that after a
// log-out another owner's desk does not write to a board that owner never uploaded.
//
// A true `uploadedConsole` kept by an earlier version names no owner. It counts for the owner that is
// signed in when it is first read here (the one who kept the sign-in then), and is tied to that owner
// from then on; one that can no longer be tied to an owner (nobody signed in at the next start) is
// dropped, and the owner uploads again.

// Whether the list was uploaded for the owner signed in to `account` (false while nobody is).
bool consoleListUploaded(Preferences& prefs, const AccountProvider& account);
// An upload to the board of `uid` succeeded.
void markConsoleListUploaded(Preferences& prefs, const QString& uid);
// Ties a mark of an earlier version to `uid` when it is tied to nobody yet; with an empty `uid`
// (nobody signed in) such a mark is dropped.
void settleUntiedConsoleUpload(Preferences& prefs, const QString& uid);

} // namespace velmo
