#pragma once

#include <QString>

#include <optional>

namespace velmo {

class Preferences;

// Stored forms of passwords and PINs.
//
// New values are Argon2id hashes in libsodium's self-describing text. Values that earlier
// installations wrote are the list of the text's UTF-8 bytes ("[97, 98, 99]"); they stay valid and
// are never rewritten.
QString encodePassword(const QString& password);

// True when `typed` is the password held by `stored`. A missing stored value, or one in neither
// form, matches nothing, not even the empty text.
bool checkPassword(const QString& typed, const std::optional<QString>& stored);

// True when `stored` is in one of the two forms (whatever password it holds).
bool isPasswordForm(const QString& stored);

} // namespace velmo
