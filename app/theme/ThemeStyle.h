#pragma once

#include "Theme.h"

#include <QProxyStyle>

class QStyleOptionButton;

namespace velmo {

// The program's look, painted directly: rounded fields and buttons, cards, flat table headings and
// thin scroll bars in the theme's colours, on top of the Fusion style.
//
// It replaces a Qt style sheet. Style sheets resolve their rules for every widget as it is created
// and route every paint through rule lookups: with a screen of tiles that made start-up and the
// redraw of a table row several times slower than the plain style.
//
// Widgets ask for a variant through dynamic properties, set before they are first shown:
// - `page` (bool): fills the widget with the page background;
// - `card` (bool, on a QFrame): a raised rounded panel;
// - `role` (QLabel): "title", "subtitle", "dialogTitle" or "muted" text;
// - `primary` (bool, QPushButton): filled with the primary colour;
// - `textAlign` ("left", QPushButton): label at the left, for field-like buttons;
// - `fab` (bool, QToolButton): the round primary action button.
class ThemeStyle final : public QProxyStyle {
    Q_OBJECT
public:
    explicit ThemeStyle(const Theme& theme);

    const Theme& theme() const { return m_theme; }

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The primary colour at most this opaque: selections and the disabled primary button.
    QColor primarySoft() const;

private:
    void drawCachedPanel(const QRect& rect, qreal radius, const QColor& fill, const QColor& border, QPainter* painter,
                         const QWidget* widget) const;
    void drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawButtonLabel(const QStyleOptionButton* option, QPainter* painter, const QWidget* widget) const;
    void drawField(const QStyleOption* option, QPainter* painter, bool focused) const;

    Theme m_theme;
};

// Fills `rect` as a rounded panel with a one-pixel border inside it (no border when `border` is
// fully transparent).
void paintRoundedPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border);

} // namespace velmo
