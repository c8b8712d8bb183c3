/*
 * Reads the attendant's name from the encrypted store, turning a failed read into empty text.
 */
#include "AttendantAtDesk.h"

#include "prefs/EncryptedStore.h"
#include "prefs/PreferenceKeys.h"

namespace velmo {

QString attendantAtDesk(const EncryptedStore& encrypted)
{
    const Result<QString> name = encrypted.getText(QString(pref::timer.name));
    return name ? *name : QString();
}

} // namespace velmo
