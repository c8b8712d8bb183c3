#pragma once

#include <QString>

namespace velmo {

class EncryptedStore;
class Preferences;

// The attendant logged in at the desk lives in three preferences that are always written together:
// `timerID` (the row id), `timer` (the name, encrypted) and `pin` (the row's stored password).
// The home screen's log-in and the attendant list both log in through here.
void setCurrentAttendant(Preferences& prefs, EncryptedStore& encrypted, qint64 id, const QString& name,
                         const QString& storedPassword);

// Back to the seed attendant "Timer" (id -1) with no password: nobody is logged in.
void resetToSeedAttendant(Preferences& prefs, EncryptedStore& encrypted);

} // namespace velmo
