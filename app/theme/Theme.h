#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QWidget;

namespace velmo {

class Preferences;

// Ten shades of one colour, 50 to 900; the 500 shade is the primary colour.
struct Swatch {
    static constexpr std::array<int, 10> kShadeNames = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    std::array<QColor, 10> shades;

    // `name` is one of kShadeNames; anything else gives the 500 shade.
    QColor shade(int name) const;
    QColor primary() const { return shades[5]; }

    static Swatch lightGreen();
    static Swatch single(const QColor& color);

    bool operator==(const Swatch&) const = default;
};

// The look of the whole program: dark or light, with the primary colour from the swatch. Turns
// them into a palette and the style that paints the main window and everything opened from it.
class Theme {
public:
    Theme(bool dark, Swatch swatch);
    // Reads `darkModeEnable` (dark when missing) and `color`.
    static Theme fromPreferences(const Preferences& prefs);
    // The one colour a `color` preference holds: red, green, blue (0..255) and opacity (0..1), the
    // alpha being the opacity times 255 with the fraction dropped. None when the texts are not four
    // valid numbers in range.
    static std::optional<QColor> colorFromPreference(const QStringList& texts);

    bool dark() const { return m_dark; }
    const Swatch& swatch() const { return m_swatch; }
    QColor primary() const { return m_swatch.primary(); }
    // Text and icons drawn on the primary colour.
    QColor onPrimary() const;

    QColor background() const;   // behind pages
    QColor surface() const;      // panels, cards, dialogs
    QColor surfaceRaised() const; // fields, hovered entries
    QColor border() const;
    QColor text() const;
    QColor mutedText() const;

    QPalette palette() const;
    // Makes this the look of the program: the application's style, palette and font, and the
    // palette of `window`.
    void applyTo(QWidget* window) const;

    bool operator==(const Theme&) const = default;

private:
    bool m_dark;
    Swatch m_swatch;
};

} // namespace velmo
