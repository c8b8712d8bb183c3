#include "FirstRunDefaults.h"

#include "EncryptedStore.h"
#include "Preferences.h"

namespace velmo {

void applyFirstRunDefaults(Preferences& prefs, EncryptedStore& encrypted)
{
    for (const PrefSpec& spec : preferenceTable()) {
        const QString key(spec.name);
        if (!spec.firstRunDefault.isValid() || prefs.contains(key))
            continue;
        const QVariant& v = spec.firstRunDefault;
        switch (spec.type) {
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
