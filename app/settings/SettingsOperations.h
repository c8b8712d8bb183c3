#pragma once

#include "core/Outcome.h"

#include <QColor>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmo {

class AppContext;

// What the settings page changes: theme, theme colour, alarm sound and volume, the home screen's
// background picture and its opacity. Each choice is written to the preferences at once and takes
// effect without a further confirmation: theme and colour by rebuilding the interface, background
// and opacity through the background-changed broadcast, sound and volume through the alarm player.
class SettingsOperations {
public:
    explicit SettingsOperations(AppContext& ctx) : m_ctx(ctx) { }

    // Switches to the other theme: stores it, tells the home screen, rebuilds the interface.
    // Returns the new dark flag.
    bool toggleTheme(bool darkNow);

    // Stores `color` as the theme colour and rebuilds the interface.
    void setThemeColor(const QColor& color);
    // The stored form of a theme colour: red, green, blue (0..255), then the opacity (alpha / 255).
    static QStringList colorTexts(const QColor& color);

    // Makes the file at `picked` the alarm sound (nothing: the picker was cancelled). The file must
    // load in the alarm player before it is stored; one that does not keeps the previous sound.
    // `done` gets the toast to raise.
    void setAlarmSound(const std::optional<QString>& picked, std::function<void(Outcome)> done);

    // Makes the picture at `picked` the home screen's background (nothing: the picker was
    // cancelled). A file that is not a readable picture changes nothing.
    Outcome setBackground(const std::optional<QString>& picked);
    Outcome removeBackground();

    // Silences the alarm, whether or not it rings.
    void stopAlarm();

    // Alarm volume and background opacity, 0 to 1.
    void setVolume(double volume);
    void setBackgroundOpacity(double opacity);
    // Where their sliders start: the stored value, 1.0 when none is stored.
    double storedVolume() const;
    double storedBackgroundOpacity() const;

private:
    AppContext& m_ctx;
};

} // namespace velmo
