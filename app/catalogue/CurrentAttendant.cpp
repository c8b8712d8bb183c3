#include "CurrentAttendant.h"

#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"

namespace velmo {
namespace {

void setName(Preferences& prefs, EncryptedStore& encrypted, const QString& name)
{
    // The encrypted store keeps no empty text; an attendant with an empty name must still replace the
    // previous attendant's name, or new play records would be stamped with the wrong attendant.
    if (!encrypted.setText(QString(pref::timer.name), name))
        prefs.remove(pref::timer);
}

} // namespace

void setCurrentAttendant(Preferences& prefs, EncryptedStore& encrypted, qint64 id, const QString& name,
                         const QString& storedPassword)
{
    prefs.set(pref::pin, storedPassword);
    prefs.set(pref::timerID, id);
    setName(prefs, encrypted, name);
}

void resetToSeedAttendant(Preferences& prefs, EncryptedStore& encrypted)
{
    setName(prefs, encrypted, QString(kSeedTimerName));
    prefs.set(pref::timerID, qint64(-1));
    prefs.remove(pref::pin);
}

} // namespace velmo
