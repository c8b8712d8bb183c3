#pragma once

#include "core/Result.h"

#include <QString>

namespace velmo {

class Preferences;

// Texts kept in the preferences encrypted with AES-256 (counter mode, PKCS7 padding). The key lives
// under `randomKey`; each write draws a fresh vector, appends it to `randomKeyList`, and records the
// vector's index under the cipher text itself. The layout is what earlier installations wrote and
// read, so it must stay exactly as it is.
class EncryptedStore {
public:
    explicit EncryptedStore(Preferences& prefs) : m_prefs(prefs) {}

    // False (and nothing stored) when the value is empty.
    bool setText(const QString& key, const QString& value);
    // The empty text when the key is missing; a failure when the entry cannot be decrypted.
    Result<QString> getText(const QString& key) const;

private:
    Preferences& m_prefs;
};

} // namespace velmo
