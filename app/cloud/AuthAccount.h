#pragma once

#include <QString>

#include <optional>

namespace velmo {

// The hub owner's account as the authentication service describes it.
struct AuthAccount {
    QString uid;
    QString email;
    std::optional<QString> displayName; // absent until one is set
    std::optional<QString> photoUrl; // never set by this program
    bool emailVerified = false;

    bool operator==(const AuthAccount&) const = default;
};

} // namespace velmo
