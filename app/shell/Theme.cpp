/*
 * Turns two stored preferences, a dark-mode switch and an optional colour, into the look of the
 * program. The colour becomes a swatch of shades; the switch picks a fixed set of neutral greys.
 * The palette and the style sheet are both built from those same colour getters, so a change to
 * one getter reaches both. Applying a theme writes out a snapshot: a Theme built later shows only
 * once it is applied itself.
 */
#include "Theme.h"

#include "prefs/Preferences.h"

#include <QApplication>
#include <QWidget>

namespace velmo {
namespace {
// Keeps the alpha, which QColor::name() would drop from its #rrggbb text; the primary can be
// translucent, so it goes into the style sheet this way.
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}
} // namespace

// Pairs names with colours by position, so kShadeNames and the shades array must keep the same
// order. A name that is not in the list yields the primary colour rather than an error.
QColor Swatch::shade(int name) const
{
    for (size_t i = 0; i < kShadeNames.size(); ++i)
        if (kShadeNames[i] == name)
            return shades[i];
    return primary();
}

// Runs from lightest to darkest; shade() finds a colour by its place here, so reordering the
// entries changes what each name returns.
Swatch Swatch::lightGreen()
{
    return Swatch{{QColor(0xF1F8E9), QColor(0xDCEDC8), QColor(0xC5E1A5), QColor(0xAED581), QColor(0x9CCC65),
                   QColor(0x8BC34A), QColor(0x7CB342), QColor(0x689F38), QColor(0x558B2F), QColor(0x33691E)}};
}

// One chosen colour has no lighter or darker variants: each slot holds the same value, alpha
// included.
Swatch Swatch::single(const QColor& color)
{
    Swatch s;
    s.shades.fill(color);
    return s;
}

Theme::Theme(bool dark, Swatch swatch) : m_dark(dark), m_swatch(std::move(swatch)) {}

// Expects exactly four texts: red, green and blue as whole numbers from 0 to 255, then an opacity
// from 0 to 1. One bad part rejects the whole colour, so no half-read value gets through.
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
    if (!ok || !(opacity >= 0.0 && opacity <= 1.0))
        return std::nullopt;
    // The cast cuts off the fraction: an opacity of 0.5 gives 127.5 and is stored as alpha 127.
    return QColor(rgb[0], rgb[1], rgb[2], int(opacity * 255));
}

// Dark mode applies when the preference is unset. A missing colour and a malformed one both fall
// through to the built-in green.
Theme Theme::fromPreferences(const Preferences& prefs)
{
    const bool dark = prefs.get(pref::darkModeEnable, true);
    if (const auto texts = prefs.get(pref::color))
        if (const auto color = colorFromPreference(*texts))
            return Theme(dark, Swatch::single(*color));
    return Theme(dark, Swatch::lightGreen());
}

QColor Theme::onPrimary() const
{
    const QColor p = primary();
    // Dark text on light primaries (the built-in green), white on deep ones.
    const double luminance = 0.299 * p.redF() + 0.587 * p.greenF() + 0.114 * p.blueF();
    // 0x8BC34A has a luminance of about 0.64 and gets dark text; 0x33691E, at about 0.32, gets
    // white. A primary less than half opaque gets dark text whatever its hue: a stored opacity of
    // 0.5 becomes 127/255, just under the limit.
    return luminance > 0.55 || p.alphaF() < 0.5 ? QColor(0x14, 0x17, 0x1C) : QColor(0xFF, 0xFF, 0xFF);
}

// The neutrals depend on the dark flag alone, not on the swatch, and are opaque, so name() loses
// nothing of them in the style sheet.
QColor Theme::background() const { return m_dark ? QColor(0x13, 0x15, 0x1A) : QColor(0xF4, 0xF5, 0xF7); }
QColor Theme::surface() const { return m_dark ? QColor(0x1B, 0x1E, 0x24) : QColor(0xFF, 0xFF, 0xFF); }
// In dark mode this is lighter than surface(); in light mode it is darker than both surface() and
// background().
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
    // setColor() without a group fills all groups, so this dimming of the disabled texts has to
    // come after the general colours or they would overwrite it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withAlpha(mutedText(), 150));
    return p;
}

QString Theme::styleSheet() const
{
    const QString primaryText = rgba(primary());
    // The soft tint is capped at alpha 46, about 18 percent, but never made stronger than the
    // primary: an opaque primary drops from 255 to 46, while one at 25 stays at 25.
    const QString primarySoft = rgba(withAlpha(primary(), qMin(primary().alpha(), 46)));
    // The placeholders follow the order of the arguments at the end, so a new colour must not
    // shift the existing ones. Selectors such as [primary="true"] match dynamic properties; a
    // widget whose property changes after it was styled must be polished again to follow.
    return QStringLiteral(R"(
QWidget { font-size: 10.5pt; }
QMainWindow, QDialog { background: %1; }
QWidget[page="true"] { background: %1; }
QToolTip { background: %3; color: %5; border: 1px solid %4; padding: 6px 8px; border-radius: 6px; }
QLabel { color: %5; background: transparent; }
QLabel[role="title"] { font-size: 20pt; font-weight: 600; }
QLabel[role="subtitle"] { font-size: 12pt; color: %6; }
QLabel[role="muted"] { color: %6; }
QLabel[role="dialogTitle"] { font-size: 14pt; font-weight: 600; }
QLineEdit { background: %3; color: %5; border: 1px solid %4; border-radius: 8px; padding: 9px 12px;
            selection-background-color: %7; selection-color: %8; }
QLineEdit:focus { border: 1px solid %7; }
QLineEdit:disabled { color: %6; background: %2; }
QLineEdit { lineedit-password-character: 8226; }
QPushButton { background: %3; color: %5; border: 1px solid %4; border-radius: 8px; padding: 9px 20px;
              min-width: 72px; font-weight: 500; }
QPushButton:hover { border-color: %6; }
QPushButton:pressed { background: %4; }
QPushButton:disabled { color: %6; background: %2; border-color: %2; }
QPushButton[primary="true"] { background: %7; color: %8; border: 1px solid %7; }
QPushButton[primary="true"]:hover { border-color: %5; }
QPushButton[primary="true"]:disabled { background: %9; color: %6; border-color: %9; }
QFrame[card="true"] { background: %2; border: 1px solid %4; border-radius: 14px; }
QTableView, QListView, QTreeView { background: %2; alternate-background-color: %3; color: %5;
    border: 1px solid %4; border-radius: 10px; gridline-color: %4;
    selection-background-color: %9; selection-color: %5; }
QHeaderView::section { background: %3; color: %6; border: none; border-bottom: 1px solid %4;
    border-right: 1px solid %4; padding: 8px 10px; font-weight: 600; }
QTableCornerButton::section { background: %3; border: none; }
QToolButton { background: transparent; color: %5; border: 1px solid transparent; border-radius: 8px; padding: 6px; }
QToolButton:hover { background: %3; border-color: %4; }
QComboBox { background: %3; color: %5; border: 1px solid %4; border-radius: 8px; padding: 8px 12px; }
QComboBox:focus { border-color: %7; }
QComboBox QAbstractItemView { background: %2; color: %5; border: 1px solid %4;
    selection-background-color: %9; selection-color: %5; }
QCheckBox { color: %5; spacing: 8px; }
QMenu { background: %2; color: %5; border: 1px solid %4; padding: 4px; }
QMenu::item:selected { background: %9; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %4; border-radius: 4px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
)")
        .arg(background().name(), surface().name(), surfaceRaised().name(), border().name(), text().name(),
             mutedText().name(), primaryText, onPrimary().name(), primarySoft);
}

void Theme::applyTo(QWidget* window) const
{
    // The program has one window; dialogs and pickers opened without a parent follow it too.
    QApplication::setPalette(palette());
    window->setPalette(palette());
    // A style sheet reaches only this window and its descendants. Dialogs without a parent get the
    // colours of the application palette but none of these rules.
    window->setStyleSheet(styleSheet());
}

} // namespace velmo
