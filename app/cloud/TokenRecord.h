#pragma once

#include "AuthSession.h"

#include <QByteArray>

#include <optional>

namespace velmo {

// The stored form of a session: a JSON object with `userId`, `idToken`, `refreshToken`, `expiry`
// (ISO-8601) and `email`. Earlier installations wrote the same object without `email`, with an
// expiry in microseconds and, for a local time, without a zone.
QByteArray encodeTokenRecord(const AuthSession& session);
// None when the text is not such a record: no JSON object, or no account or refresh token.
std::optional<AuthSession> decodeTokenRecord(const QByteArray& text);

} // namespace velmo
