#pragma once

#include <QDateTime>
#include <QString>

namespace velmo {

// The signed-in account's tokens: what a sign-in, sign-up or token refresh hands out, and what the
// token store keeps between runs. It holds secrets: never log it, show it or write it in the clear.
struct AuthSession {
    QString uid; // the account's identifier
    QString idToken; // proves the sign-in to the cloud services; short-lived
    QString refreshToken; // trades for a new ID token
    QDateTime expiry; // when the ID token runs out (UTC); invalid when unknown
    QString email;

    bool operator==(const AuthSession&) const = default;
};

} // namespace velmo
