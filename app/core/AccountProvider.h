#pragma once

#include "Result.h"

#include <QString>

namespace velmo {

// Who is signed in to the hub account. The authentication client implements it; tests use a fixed
// account. Pricing uses the uid to choose between the two package sets.
class AccountProvider {
public:
    virtual ~AccountProvider() = default;
    // The signed-in account's uid; a failure ("User signed out") when nobody is signed in.
    virtual Result<QString> currentUid() const = 0;
};

// An account provider that always answers the same (used until the authentication client exists,
// and by tests).
class FixedAccount final : public AccountProvider {
public:
    explicit FixedAccount(QString uid = {}) : m_uid(std::move(uid)) {}
    Result<QString> currentUid() const override
    {
        if (m_uid.isEmpty())
            return Result<QString>::failure(QStringLiteral("User signed out"));
        return m_uid;
    }
    void setUid(QString uid) { m_uid = std::move(uid); }

private:
    QString m_uid;
};

} // namespace velmo
