/*
 * Turns two stored settings, dark mode and one primary colour, into the program's concrete colours
 * and hands them to Qt. Preferences are parsed into a Theme, which works its colours out on demand
 * from the dark flag and the swatch; palette() maps them onto Qt's roles, and applyTo() installs
 * style, palette and font on the application. A Theme holds no other state, so two that compare
 * equal look the same.
 */
#include "Theme.h"

#include "ThemeStyle.h"
#include "prefs/Preferences.h"

#include <QApplication>
#include <QWidget>

namespace velmo {
namespace {
constexpr qreal kFontPointSize = 10.5;
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}
} // namespace

QColor Swatch::shade(int name) const
{
    // The two arrays run in parallel: the index found among the names picks the colour, so 200
    // sits at index 2 in both.
    for (size_t i = 0; i < kShadeNames.size(); ++i)
        if (kShadeNames[i] == name)
            return shades[i];
    return primary();
}

Swatch Swatch::lightGreen()
{
    return Swatch{{QColor(0xF1F8E9), QColor(0xDCEDC8), QColor(0xC5E1A5), QColor(0xAED581), QColor(0x9CCC65),
                   QColor(0x8BC34A), QColor(0x7CB342), QColor(0x689F38), QColor(0x558B2F), QColor(0x33691E)}};
}

Swatch Swatch::single(const QColor& color)
{
    Swatch s;
    // Filling every entry, alpha included, makes shade() and primary() agree whatever name is
    // asked for.
    s.shades.fill(color);
    return s;
}

Theme::Theme(bool dark, Swatch swatch) : m_dark(dark), m_swatch(std::move(swatch)) {}

std::optional<QColor> Theme::colorFromPreference(const QStringList& texts)
{
    if (texts.size() != 4)
        return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = texts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            return std::nullopt;
    }
    bool ok = false;
    const double opacity = texts[3].trimmed().toDouble(&ok);
    // Written as a negated range check so that a NaN, which fails both comparisons, is refused
    // too.
    if (!ok || !(opacity >= 0.0 && opacity <= 1.0))
        return std::nullopt;
    return QColor(rgb[0], rgb[1], rgb[2], int(opacity * 255));
}

Theme Theme::fromPreferences(const Preferences& prefs)
{
    const bool dark = prefs.get(pref::darkModeEnable, true);
    if (const auto texts = prefs.get(pref::color))
        if (const auto color = colorFromPreference(*texts))
            return Theme(dark, Swatch::single(*color));
    // Reached when no colour is stored and also when its texts do not parse, so a damaged
    // preference still gives a usable theme.
    return Theme(dark, Swatch::lightGreen());
}

QColor Theme::onPrimary() const
{
    const QColor p = primary();
    // Dark text on light primaries (the built-in green), white on deep ones.
    const double luminance = 0.299 * p.redF() + 0.587 * p.greenF() + 0.114 * p.blueF();
    // The built-in 500 shade (139, 195, 74) comes to about 0.65 and gets dark text. A primary less
    // than half opaque gets it whatever its luminance.
    return luminance > 0.55 || p.alphaF() < 0.5 ? QColor(0x14, 0x17, 0x1C) : QColor(0xFF, 0xFF, 0xFF);
}

QColor Theme::background() const { return m_dark ? QColor(0x13, 0x15, 0x1A) : QColor(0xF4, 0xF5, 0xF7); }
QColor Theme::surface() const { return m_dark ? QColor(0x1B, 0x1E, 0x24) : QColor(0xFF, 0xFF, 0xFF); }
QColor Theme::surfaceRaised() const { return m_dark ? QColor(0x25, 0x29, 0x31) : QColor(0xEC, 0xEE, 0xF1); }
QColor Theme::border() const { return m_dark ? QColor(0x2E, 0x33, 0x3B) : QColor(0xD9, 0xDC, 0xE1); }
QColor Theme::text() const { return m_dark ? QColor(0xE8, 0xEA, 0xED) : QColor(0x1D, 0x21, 0x26); }
QColor Theme::mutedText() const { return m_dark ? QColor(0x9A, 0xA1, 0xAB) : QColor(0x5F, 0x66, 0x6F); }

QPalette Theme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, surfaceRaised());
    p.setColor(QPalette::AlternateBase, surface());
    p.setColor(QPalette::Text, text());
    p.setColor(QPalette::PlaceholderText, mutedText());
    p.setColor(QPalette::Button, surfaceRaised());
    p.setColor(QPalette::ButtonText, text());
    p.setColor(QPalette::ToolTipBase, surfaceRaised());
    p.setColor(QPalette::ToolTipText, text());
    p.setColor(QPalette::Highlight, primary());
    p.setColor(QPalette::HighlightedText, onPrimary());
    p.setColor(QPalette::Link, primary());
    p.setColor(QPalette::BrightText, QColor(0xF4, 0x43, 0x36));
    // Must come after the calls above: setColor without a group writes the disabled group as well
    // and would undo these.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withAlpha(mutedText(), 150));
    return p;
}

void Theme::applyTo(QWidget* window) const
{
    // The program has one window; dialogs and pickers opened without a parent follow it too.
    // Changing the style re-polishes every widget: skip it when the look is already this one.
    const auto* current = qobject_cast<const ThemeStyle*>(QApplication::style());
    // The application takes ownership of the new style and deletes the one it replaces.
    if (!current || !(current->theme() == *this))
        QApplication::setStyle(new ThemeStyle(*this));
    QApplication::setPalette(palette());
    QFont font = QApplication::font();
    // Setting a font notifies the widgets, so it is done only when the size differs.
    if (font.pointSizeF() != kFontPointSize) {
        font.setPointSizeF(kFontPointSize);
        QApplication::setFont(font);
    }
    window->setPalette(palette());
}

} // namespace velmo
