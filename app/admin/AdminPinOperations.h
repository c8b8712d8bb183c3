#pragma once

#include "core/Outcome.h"

#include <optional>

namespace velmo {

class Preferences;

// Sets the admin PIN the first time and changes it afterwards. There is no way back to "no PIN".
class AdminPinOperations {
public:
    explicit AdminPinOperations(Preferences& prefs) : m_prefs(prefs) {}

    // `storedAtOpen` is the PIN the dialog found when it opened: none means this sets the first PIN
    // (only the new text counts), otherwise the previous PIN must pass and the confirmation must match.
    Outcome apply(const std::optional<QString>& storedAtOpen, const QString& previous, const QString& newPin,
                  const QString& confirmation);

private:
    Preferences& m_prefs;
};

} // namespace velmo
