/*
 * Answers with the live sign-in's uid and saves it in the preferences on the way, so that a later
 * call without a sign-in can return it from there.
 */
#include "DeskOwnerAccount.h"

#include "prefs/Preferences.h"

namespace velmo {

DeskOwnerAccount::DeskOwnerAccount(const AccountProvider& signIn, Preferences& prefs) : m_signIn(signIn), m_prefs(prefs)
{
}

void DeskOwnerAccount::remember() const
{
    const Result<QString> uid = m_signIn.currentUid();
    if (uid && m_prefs.get(pref::deskOwnerUid, QString()) != *uid)
        m_prefs.set(pref::deskOwnerUid, *uid);
}

Result<QString> DeskOwnerAccount::currentUid() const
{
    Result<QString> uid = m_signIn.currentUid();
    if (uid) {
        remember();
        return uid;
    }
    const QString last = m_prefs.get(pref::deskOwnerUid, QString());
    // With nothing remembered, the sign-in's own failure goes back unchanged.
    if (last.isEmpty())
        return uid;
    return last;
}

} // namespace velmo
