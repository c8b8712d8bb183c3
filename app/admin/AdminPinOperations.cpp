/*
 * Checks what was typed and stores the admin PIN encoded in the preferences. Every refusal returns
 * before the write, so the stored PIN stays as it was.
 */
#include "AdminPinOperations.h"

#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"

namespace velmo {

Outcome AdminPinOperations::apply(const std::optional<QString>& storedAtOpen, const QString& previous,
                                  const QString& newPin, const QString& confirmation)
{
    if (!storedAtOpen) {
        // Only a field left completely empty is refused; blanks alone store the empty PIN.
        if (newPin.isEmpty())
            return Outcome::error(QStringLiteral("Admin Pin is empty"));
        m_prefs.set(pref::adminPin, encodePassword(newPin.trimmed()));
        return Outcome::success(QStringLiteral("Admin Pin is Set"));
    }
    // Compares with the PIN found when the dialog opened. PINs are trimmed before they are stored,
    // so typing "12 " is checked as "12".
    if (!checkPassword(previous.trimmed(), storedAtOpen))
        return Outcome::error(QStringLiteral("Wrong Admin Pin"));
    if (newPin.trimmed() != confirmation.trimmed())
        return Outcome::error(QStringLiteral("Password does not match"));
    m_prefs.set(pref::adminPin, encodePassword(newPin.trimmed()));
    return Outcome::success(QStringLiteral("New Password is Set"));
}

} // namespace velmo
