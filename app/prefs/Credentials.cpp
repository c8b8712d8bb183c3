/*
 * Copies the stored admin PIN and attendant password out of the preferences and checks typed text
 * against those copies through checkPassword, which refuses a missing value.
 */
#include "Credentials.h"

#include "PasswordEncoding.h"
#include "Preferences.h"

namespace velmo {

Credentials Credentials::read(const Preferences& prefs)
{
    return Credentials(storedAdminPin(prefs), prefs.get(pref::pin));
}

std::optional<QString> Credentials::storedAdminPin(const Preferences& prefs)
{
    // A damaged PIN must not look like an absent one: the empty text keeps hasAdminPin() true,
    // while nullopt would mean that no PIN was set.
    if (adminPinUnreadable(prefs))
        return QString(); // in no password form: nothing matches it
    return prefs.get(pref::adminPin);
}

bool Credentials::adminPinUnreadable(const Preferences& prefs)
{
    if (!prefs.holds(QString(pref::adminPin.name)))
        return false;
    const std::optional<QString> stored = prefs.get(pref::adminPin);
    return !stored || !isPasswordForm(*stored);
}

bool Credentials::acceptsAdmin(const QString& typed, bool trim) const
{
    return checkPassword(trim ? typed.trimmed() : typed, m_adminPin);
}

bool Credentials::acceptsAttendantOrAdmin(const QString& typed, bool trim) const
{
    return checkPassword(trim ? typed.trimmed() : typed, m_attendantPin) || acceptsAdmin(typed, trim);
}

} // namespace velmo
