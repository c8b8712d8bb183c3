#pragma once

#include <QString>

#include <optional>

namespace velmo {

class Preferences;

// The one check of what a person typed against the stored admin PIN and the password of the
// attendant logged in at the desk, as a dialog read them when it opened: a PIN set or changed
// while the dialog is open counts only from its next opening. Typed text is trimmed unless the
// caller says otherwise.
class Credentials {
public:
    Credentials() = default;
    Credentials(std::optional<QString> adminPin, std::optional<QString> attendantPin)
        : m_adminPin(std::move(adminPin)), m_attendantPin(std::move(attendantPin))
    {
    }
    static Credentials read(const Preferences& prefs);
    // The stored admin PIN. An entry that cannot be read (another type, not a password form) is a
    // PIN that nothing matches: a damaged entry must not open the owner's area.
    static std::optional<QString> storedAdminPin(const Preferences& prefs);
    // Whether an admin PIN entry is there but cannot be read; the owner must then reset it by hand.
    static bool adminPinUnreadable(const Preferences& prefs);

    bool hasAdminPin() const { return m_adminPin.has_value(); }
    bool hasAttendant() const { return m_attendantPin.has_value(); }
    bool hasAny() const { return hasAdminPin() || hasAttendant(); }
    const std::optional<QString>& adminPin() const { return m_adminPin; }

    // The typed text against the admin PIN; nothing passes while none is stored.
    bool acceptsAdmin(const QString& typed, bool trim = true) const;
    // The logged-in attendant's password or the admin PIN.
    bool acceptsAttendantOrAdmin(const QString& typed, bool trim = true) const;

private:
    std::optional<QString> m_adminPin;
    std::optional<QString> m_attendantPin;
};

} // namespace velmo
