#include "FirstRunDefaults.h"

#include "EncryptedStore.h"
#include "Preferences.h"

namespace velmo {

void applyFirstRunDefaults(Preferences& prefs, EncryptedStore& encrypted)
{
    for (const PrefSpec& entry : preferenceTable()) {
        const QString key(entry.name);
        if (!entry.firstRunDefault.isValid() || prefs.contains(key))
            continue;
        // The seed attendant's name belongs with the seed attendant. An attendant with an empty name
        // leaves no entry under `timer` (the encrypted store keeps no empty text); writing "Timer"
        // then would stamp that attendant's play records with the wrong name.
        if (key == pref::timer.name && prefs.get(pref::timerID, qint64(-1)) != -1)
            continue;
        const QVariant& v = entry.firstRunDefault;
        switch (entry.type) {
        case PrefType::Bool:
            prefs.setValue(key, v.toBool());
            break;
        case PrefType::Int:
            prefs.setValue(key, v.toLongLong());
            break;
        case PrefType::Double:
            prefs.setValue(key, v.toDouble());
            break;
        case PrefType::Text:
            prefs.setValue(key, v.toString());
            break;
        case PrefType::TextList:
            prefs.setValue(key, v.toStringList());
            break;
        case PrefType::EncryptedText:
            encrypted.setText(key, v.toString());
            break;
        }
    }
}

} // namespace velmo
