#pragma once

#include "core/AccountProvider.h"

namespace velmo {

class Preferences;

// The account the desk prices its plays by: the signed-in hub owner, or, while nobody is signed in
// (a kept sign-in that could not be taken up, the cloud out of reach), the owner who last signed in
// at this desk. The plays on the consoles are the desk's own business: their time-ups are charged
// whatever the sign-in does.
class DeskOwnerAccount final : public AccountProvider {
public:
    DeskOwnerAccount(const AccountProvider& signIn, Preferences& prefs);

    // The signed-in uid (remembered), else the last one remembered; "User signed out" when this desk
    // has never seen a sign-in.
    Result<QString> currentUid() const override;
    // Remembers the signed-in owner; the assembly calls it whenever the sign-in changes.
    void remember() const;

private:
    const AccountProvider& m_signIn;
    Preferences& m_prefs;
};

} // namespace velmo
