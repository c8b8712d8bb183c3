#pragma once

#include <QString>

#include <optional>

namespace velmo {

class Preferences;

// The stored admin PIN and attendant password as a dialog read them when it opened: a PIN set or
// changed while the dialog is open counts only from its next opening.
class Credentials {
public:
    Credentials() = default;
    Credentials(std::optional<QString> adminPin, std::optional<QString> attendantPin)
        : m_adminPin(std::move(adminPin)), m_attendantPin(std::move(attendantPin))
    {
    }
    static Credentials read(const Preferences& prefs);

    bool hasAdminPin() const { return m_adminPin.has_value(); }
    bool hasAttendant() const { return m_attendantPin.has_value(); }
    const std::optional<QString>& adminPin() const { return m_adminPin; }

    // The typed text, trimmed, against the admin PIN; nothing passes while none is stored.
    bool acceptsAdmin(const QString& typed) const;
    // The logged-in attendant's password or the admin PIN.
    bool acceptsAttendantOrAdmin(const QString& typed) const;

private:
    std::optional<QString> m_adminPin;
    std::optional<QString> m_attendantPin;
};

} // namespace velmo
