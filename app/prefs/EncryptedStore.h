#pragma once

#include "core/LoadableModule.h"
#include "core/Result.h"

#include <QString>

namespace velmo {

class Preferences;

// Texts kept in the preferences encrypted with AES-256 (counter mode, PKCS7 padding). The key lives
// under `randomKey`; each write draws a fresh vector, appends it to `randomKeyList`, and records the
// vector's index under the cipher text itself. The layout is what earlier installations wrote and
// read, so it must stay exactly as it is. The cipher itself is in the cipher module, loaded at the
// first write or read.
class EncryptedStore {
public:
    // `cipherModule`: the cipher module; the one installed beside the program's library when empty.
    explicit EncryptedStore(Preferences& prefs, const QString& cipherModule = {});

    // False (and nothing stored) when the value is empty or the cipher module cannot be loaded.
    bool setText(const QString& key, const QString& value);
    // The empty text when the key is missing; a failure when the entry cannot be decrypted or the
    // cipher module cannot be loaded.
    Result<QString> getText(const QString& key) const;

private:
    Result<QByteArray> randomBytes(int n) const;
    Result<QByteArray> ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& input) const;

    Preferences& m_prefs;
    mutable LoadableModule m_cipher;
};

} // namespace velmo
