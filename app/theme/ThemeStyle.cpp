/*
 * Paints the program's widgets in the theme's colours on top of Qt's Fusion style. polish() gives
 * a widget its fonts and palette; after that Qt asks the size and rectangle methods for geometry
 * and the draw methods for pixels, and what is not handled here goes on to Fusion. Widgets choose
 * a look through dynamic properties such as "primary", "card", "fab" or "role". The geometry
 * methods and the drawing code share the padding constants, so a change to one has to hold for the
 * others. Finished card and button panels are shared through QPixmapCache.
 */
#include "ThemeStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace velmo {

namespace {
constexpr qreal kFieldRadius = 8;
constexpr qreal kCardRadius = 14;
constexpr qreal kScrollHandleRadius = 4;
// These paddings are used both when a size is computed and when the contents are placed inside it;
// changing only one use would clip or shift labels.
constexpr int kButtonPadX = 20, kButtonPadY = 9, kButtonMinWidth = 72;
constexpr int kFieldButtonPadX = 12, kFieldButtonPadY = 6;
constexpr int kFieldPadX = 12, kFieldPadY = 9;
constexpr int kComboArrowWidth = 28;
constexpr int kScrollBarExtent = 10, kScrollBarMargin = 2, kScrollHandleMin = 24;
constexpr int kHeaderPadX = 10, kHeaderPadY = 8;
constexpr int kToolButtonPad = 6;
constexpr char16_t kBullet = 0x2022;

// A property that was never set reads as an invalid variant, which converts to false, so widgets
// without it get the ordinary look. Drawing without a widget counts as unset too.
bool flag(const QWidget* widget, const char* name) { return widget && widget->property(name).toBool(); }

// Chooses the compact, left-aligned kind of button. The size, contents rectangle and label code
// all ask this, so they agree on which padding applies.
bool leftAligned(const QWidget* widget)
{
    return widget && widget->property("textAlign").toString() == QLatin1String("left");
}
} // namespace

void paintRoundedPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF r = rect;
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, 1));
        // A one pixel pen is centred on its path, so half of it would fall outside the rectangle.
        // Moving the path in by half a pixel makes the line cover exactly the outermost pixel row.
        r.adjust(0.5, 0.5, -0.5, -0.5);
    } else {
        // With a fully transparent border there is no pen and no inset: the fill reaches the edge
        // of the rectangle.
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
    painter.restore();
}

ThemeStyle::ThemeStyle(const Theme& theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_theme(theme)
{
}

QColor ThemeStyle::primarySoft() const
{
    QColor c = m_theme.primary();
    // Caps the alpha without ever raising it: an opaque primary goes from 255 to 46, while one
    // already at 20 stays at 20.
    c.setAlpha(qMin(c.alpha(), 46));
    return c;
}

void ThemeStyle::polish(QWidget* widget)
{
    // The base style goes first, so that what it sets up can be overridden below.
    QProxyStyle::polish(widget);
    // Makes the widget paint its own background from its palette instead of showing its parent
    // through.
    if (flag(widget, "page"))
        widget->setAutoFillBackground(true);

    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString role = label->property("role").toString();
        if (role.isEmpty())
            return;
        // Works on copies and sets absolute sizes, so polishing again after a theme change gives
        // the same font instead of scaling it twice. Colours are taken from the current theme each
        // time.
        QFont font = label->font();
        QPalette palette = label->palette();
        if (role == QLatin1String("title")) {
            font.setPointSizeF(20);
            font.setWeight(QFont::DemiBold);
        } else if (role == QLatin1String("dialogTitle")) {
            font.setPointSizeF(14);
            font.setWeight(QFont::DemiBold);
        } else if (role == QLatin1String("subtitle")) {
            font.setPointSizeF(12);
            palette.setColor(QPalette::WindowText, m_theme.mutedText());
        } else if (role == QLatin1String("muted")) {
            palette.setColor(QPalette::WindowText, m_theme.mutedText());
        }
        label->setFont(font);
        label->setPalette(palette);
        return;
    }
    if (qobject_cast<QPushButton*>(widget)) {
        QFont font = widget->font();
        // A weight set explicitly on the button is kept. After the first polish the weight set
        // here counts as explicit too, so later polishes leave the font alone.
        if (!(font.resolveMask() & QFont::WeightResolved)) {
            font.setWeight(QFont::Medium);
            widget->setFont(font);
        }
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, m_theme.surface());
        palette.setColor(QPalette::AlternateBase, m_theme.surfaceRaised());
        // The selection is a faint tint of the primary, so selected text keeps the normal text
        // colour; onPrimary() is meant for the solid primary and could be unreadable here.
        palette.setColor(QPalette::Highlight, primarySoft());
        palette.setColor(QPalette::HighlightedText, m_theme.text());
        view->setPalette(palette);
        // A header is itself an item view, so it lands in this branch and has already received the
        // palette above.
        if (qobject_cast<QHeaderView*>(widget)) {
            QFont font = widget->font();
            font.setWeight(QFont::DemiBold);
            widget->setFont(font);
        }
        return;
    }
    if (qobject_cast<QMenu*>(widget)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, m_theme.surface());
        palette.setColor(QPalette::Base, m_theme.surface());
        palette.setColor(QPalette::Highlight, primarySoft());
        palette.setColor(QPalette::HighlightedText, m_theme.text());
        widget->setPalette(palette);
    }
}

void ThemeStyle::drawField(const QStyleOption* option, QPainter* painter, bool focused) const
{
    const bool enabled = option->state & State_Enabled;
    // A disabled field sinks into the surface colour, and the focus colour is used only while the
    // field is enabled.
    const QColor fill = enabled ? m_theme.surfaceRaised() : m_theme.surface();
    const QColor border = focused && enabled ? m_theme.primary() : m_theme.border();
    paintRoundedPanel(*painter, QRectF(option->rect), kFieldRadius, fill, border);
}

// Cards and buttons are many and mostly of a few sizes (the home screen's tiles and their
// buttons): each rounded, antialiased panel is drawn once per size and colours, then copied.
void ThemeStyle::drawCachedPanel(const QRect& rect, qreal radius, const QColor& fill, const QColor& border,
                                 QPainter* painter, const QWidget* widget) const
{
    // An empty size would give a null image, which cannot be painted on.
    if (rect.isEmpty())
        return;
    const qreal dpr = widget ? widget->devicePixelRatioF() : painter->device()->devicePixelRatioF();
    // The key holds everything that changes the pixels: size, radius, both colours with their
    // alpha, and the scale. A new theme therefore asks for new keys and old panels need no
    // clearing. The position is left out, since the panel is drawn at the origin and copied to
    // where it belongs.
    const QString key = QStringLiteral("velmo-panel:%1x%2:%3:%4:%5:%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb))
                            .arg(dpr);
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        // The image is sized in device pixels: a 100 by 40 panel at scale 1.5 needs 150 by 60.
        // With the ratio set on it, the painter below still works in logical units.
        QImage image((QSizeF(rect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        // New image memory is uninitialised, and the corners outside the rounding are not painted
        // over.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is moved into the pixmap; an image
            // must not be given away while it is being painted on.
            QPainter p(&image);
            paintRoundedPanel(p, QRectF(QPointF(0, 0), QSizeF(rect.size())), radius, fill, border);
        }
        panel = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(rect.topLeft(), panel);
}

void ThemeStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const bool enabled = option->state & State_Enabled;
    const bool hover = enabled && (option->state & State_MouseOver);
    // A checked button looks like one held down. Disabled buttons show neither hover nor press.
    const bool down = enabled && (option->state & (State_Sunken | State_On));
    QColor fill = m_theme.surfaceRaised();
    QColor border = m_theme.border();
    if (flag(widget, "primary")) {
        fill = border = m_theme.primary();
        if (!enabled)
            fill = border = primarySoft();
        else if (hover)
            border = m_theme.text();
    } else if (!enabled) {
        fill = border = m_theme.surface();
    } else {
        // Press and hover are independent here: a button both held and hovered gets the darker or
        // lighter fill and the stronger border together.
        if (down)
            fill = m_theme.border();
        if (hover)
            border = m_theme.mutedText();
    }
    drawCachedPanel(option->rect, kFieldRadius, fill, border, painter, widget);
}

void ThemeStyle::drawButtonLabel(const QStyleOptionButton* option, QPainter* painter, const QWidget* widget) const
{
    const bool enabled = option->state & State_Enabled;
    const bool left = leftAligned(widget);
    QColor color = enabled ? m_theme.text() : option->palette.color(QPalette::Disabled, QPalette::ButtonText);
    if (flag(widget, "primary"))
        color = enabled ? m_theme.onPrimary() : m_theme.mutedText();

    const QRect area = left ? option->rect.adjusted(kFieldButtonPadX, 0, -kFieldButtonPadX, 0)
                            : option->rect.adjusted(4, 0, -4, 0);
    // The text is left-aligned even on centred buttons, because x below already centres icon and
    // text as one group. The mnemonic flag has to be in both measuring and drawing, or the "&"
    // would count towards the width.
    const int flags = Qt::TextShowMnemonic | Qt::AlignVCenter | Qt::AlignLeft;
    const QSize textSize = option->text.isEmpty() ? QSize() : option->fontMetrics.size(flags, option->text);
    QPixmap pixmap;
    if (!option->icon.isNull()) {
        const qreal dpr = widget ? widget->devicePixelRatioF() : painter->device()->devicePixelRatioF();
        // Asked for at the screen's scale so it stays sharp. The layout then uses the logical size
        // of what came back, which can be smaller than iconSize: 48 device pixels at scale 2 count
        // as 24.
        pixmap = option->icon.pixmap(option->iconSize, dpr, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    const QSize iconSize = pixmap.isNull() ? QSize() : pixmap.deviceIndependentSize().toSize();
    const int gap = (!pixmap.isNull() && !option->text.isEmpty()) ? 6 : 0;
    const int total = iconSize.width() + gap + textSize.width();
    // In an area 120 wide, a 16 pixel icon, the gap of 6 and 50 of text make 72, so the group
    // starts 24 in. Contents wider than the area start at its left edge instead of before it.
    int x = left ? area.left() : area.left() + qMax(0, (area.width() - total) / 2);
    if (!pixmap.isNull()) {
        // QRect::center() rounds down, which the added 1 makes up for: in a height of 40 the
        // centre is 19, and a 16 pixel icon lands at 12 with 12 pixels left below.
        painter->drawPixmap(QPoint(x, area.center().y() - iconSize.height() / 2 + 1), pixmap);
        x += iconSize.width() + gap;
    }
    if (!option->text.isEmpty()) {
        painter->save();
        painter->setPen(color);
        // QRect::right() is the last pixel inside the rectangle, hence the 1 added to get a width.
        painter->drawText(QRect(x, area.top(), area.right() - x + 1, area.height()), flags, option->text);
        painter->restore();
    }
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // Cases that return have painted everything themselves; cases that break, such as one whose
    // option is not of the expected type, go to Fusion after the switch.
    switch (element) {
    case PE_PanelButtonCommand:
        drawButtonPanel(option, painter, widget);
        return;
    case PE_PanelButtonTool: {
        const bool enabled = option->state & State_Enabled;
        // Painted as an ellipse filling the rectangle, so it is a circle only while the button is
        // square.
        if (flag(widget, "fab")) {
            QColor fill = m_theme.primary();
            if (enabled && (option->state & (State_MouseOver | State_Sunken)))
                fill = fill.lighter(108);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawEllipse(QRectF(option->rect));
            painter->restore();
            return;
        }
        // Tool buttons stay flat until hovered, pressed or checked. The return is outside the
        // condition so that Fusion does not add a panel of its own.
        if (enabled && (option->state & (State_MouseOver | State_Sunken | State_On)))
            paintRoundedPanel(*painter, QRectF(option->rect), kFieldRadius, m_theme.surfaceRaised(), m_theme.border());
        return;
    }
    // Nothing is drawn for these: the border is already part of the panel painted for the field or
    // the tool button.
    case PE_FrameButtonTool:
    case PE_FrameLineEdit:
        return;
    case PE_PanelLineEdit:
        // A line edit without a frame has a line width of 0 and is left to Fusion, so it gets no
        // rounded box.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0) {
            drawField(option, painter, option->state & State_HasFocus);
            return;
        }
        break;
    case PE_FrameFocusRect:
        // Buttons and fields show focus by their border.
        if (qobject_cast<const QAbstractButton*>(widget))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    switch (element) {
    case CE_PushButtonBevel:
        drawButtonPanel(option, painter, widget);
        return;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            drawButtonLabel(button, painter, widget);
            return;
        }
        break;
    case CE_ShapedFrame:
        if (flag(widget, "card")) {
            drawCachedPanel(option->rect, kCardRadius, m_theme.surface(), m_theme.border(), painter, widget);
            return;
        }
        if (qobject_cast<const QAbstractItemView*>(widget)) {
            // The return after this block applies to frameless views too; they get no frame at all
            // rather than Fusion's.
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
                frame && frame->frameShape != QFrame::NoFrame) {
                painter->save();
                painter->setPen(m_theme.border());
                painter->setBrush(Qt::NoBrush);
                // drawRect with a one pixel pen covers one pixel more than the given width, so the
                // rectangle is shortened by 1 to keep the line inside.
                painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
                painter->restore();
            }
            return;
        }
        break;
    case CE_HeaderSection:
    case CE_HeaderEmptyArea: {
        const QRect r = option->rect;
        painter->fillRect(r, m_theme.surfaceRaised());
        painter->save();
        painter->setPen(m_theme.border());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // The empty area after the last section gets the bottom line but no divider on its right.
        if (element == CE_HeaderSection)
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
        return;
    }
    case CE_HeaderLabel:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            // The option is const, so a copy carries the narrowed rectangle and the muted colour.
            // The base class is called directly, as going through this method again would never
            // end.
            QStyleOptionHeader copy = *header;
            copy.rect = header->rect.adjusted(kHeaderPadX, 0, -kHeaderPadX, 0);
            copy.palette.setColor(QPalette::ButtonText, m_theme.mutedText());
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_ProgressBar:
        // Equal minimum and maximum mean a busy bar with no known progress, which is left to
        // Fusion; this also keeps the division below from dividing by zero.
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
            bar && bar->maximum > bar->minimum) {
            painter->fillRect(bar->rect, bar->palette.color(QPalette::Base));
            // Progress outside the range is clamped first. With a range of 0 to 200, a progress of
            // 50 fills a quarter, or 30 pixels of a bar 120 wide.
            const double done = double(qBound(bar->minimum, bar->progress, bar->maximum) - bar->minimum) /
                                double(bar->maximum - bar->minimum);
            QRect chunk = bar->rect;
            chunk.setWidth(qRound(chunk.width() * done));
            painter->fillRect(chunk, bar->palette.color(QPalette::Highlight));
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    switch (control) {
    case CC_ComboBox:
        // Only the box and arrow are painted here; the combo box draws its current text in a
        // separate step, inside the edit field rectangle given by subControlRect(). Editable ones
        // are left to Fusion.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && !combo->editable) {
            drawField(option, painter, option->state & State_HasFocus);
            QStyleOption arrow = *option;
            arrow.rect = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
            arrow.palette.setColor(QPalette::ButtonText, m_theme.mutedText());
            proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
            return;
        }
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // With nothing to scroll, the bar stays blank.
            if (bar->maximum <= bar->minimum)
                return;
            const QRect handle = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
            // Any press on the bar highlights the handle, but hovering does so only over the
            // handle itself.
            const bool active = (option->state & State_Sunken) ||
                                ((option->state & State_MouseOver) && (option->activeSubControls & SC_ScrollBarSlider));
            paintRoundedPanel(*painter, QRectF(handle), kScrollHandleRadius,
                              active ? m_theme.mutedText() : m_theme.border(), Qt::transparent);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// These rectangles serve both painting and mouse handling, so what is drawn is also what can be
// grabbed.
QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                 const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        switch (sub) {
        case SC_ComboBoxArrow:
            // In a box 200 wide at x 0 the arrow area starts at 171 and is 24 wide, while the edit
            // field below ends at 167, so text never runs under the arrow.
            return QRect(r.right() - kComboArrowWidth, r.top(), kComboArrowWidth - 4, r.height());
        case SC_ComboBoxEditField:
            return r.adjusted(kFieldPadX, 1, -kComboArrowWidth - 4, -1);
        case SC_ComboBoxFrame:
        case SC_ComboBoxListBoxPopup:
            return r;
        default:
            break;
        }
    }
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const QRect groove =
                option->rect.adjusted(kScrollBarMargin, kScrollBarMargin, -kScrollBarMargin, -kScrollBarMargin);
            const int length = horizontal ? groove.width() : groove.height();
            // Computed in 64 bits, since the difference between two int limits can overflow an
            // int.
            const qint64 range = qint64(bar->maximum) - bar->minimum;
            int handle = length;
            if (range > 0)
                handle = qBound(qMin(kScrollHandleMin, length),
                                int(qint64(length) * bar->pageStep / qMax<qint64>(1, range + bar->pageStep)), length);
            // The handle travels over the length it does not cover itself: with 200 and 50, the
            // middle of the range puts it at 75.
            const int offset = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                       length - handle, bar->upsideDown);
            const QRect slider = horizontal ? QRect(groove.left() + offset, groove.top(), handle, groove.height())
                                            : QRect(groove.left(), groove.top() + offset, groove.width(), handle);
            switch (sub) {
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                // Empty rectangles mean no arrow buttons, which lets the groove take the full
                // length.
                return {};
            case SC_ScrollBarGroove:
                return groove;
            case SC_ScrollBarSlider:
                return slider;
            case SC_ScrollBarSubPage:
                // The two page areas meet the handle without gap or overlap: with the handle on
                // pixels 75 to 124 of 200, they cover 0 to 74 and 125 to 199.
                return horizontal ? QRect(groove.topLeft(), QPoint(slider.left() - 1, groove.bottom()))
                                  : QRect(groove.topLeft(), QPoint(groove.right(), slider.top() - 1));
            case SC_ScrollBarAddPage:
                return horizontal ? QRect(QPoint(slider.right() + 1, groove.top()), groove.bottomRight())
                                  : QRect(QPoint(groove.left(), slider.bottom() + 1), groove.bottomRight());
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect ThemeStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_LineEditContents:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            return option->rect.adjusted(kFieldPadX - 1, 1, -(kFieldPadX - 1), -1);
        break;
    case SE_PushButtonContents:
    case SE_PushButtonFocusRect:
        // Has to mirror the padding in sizeFromContents(); the 2 pixels it adds on top leave room
        // for the border.
        return leftAligned(widget) ? option->rect.adjusted(kFieldButtonPadX, kFieldButtonPadY, -kFieldButtonPadX,
                                                           -kFieldButtonPadY)
                                   : option->rect.adjusted(kButtonPadX, kButtonPadY, -kButtonPadX, -kButtonPadY);
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    switch (type) {
    case CT_PushButton:
        if (leftAligned(widget))
            return QSize(size.width() + 2 * kFieldButtonPadX + 2, size.height() + 2 * kFieldButtonPadY + 2);
        // The minimum applies to the contents, before padding: a label 40 by 16 is widened to 72
        // and the button becomes 114 by 36.
        return QSize(qMax(size.width(), kButtonMinWidth) + 2 * kButtonPadX + 2, size.height() + 2 * kButtonPadY + 2);
    case CT_LineEdit:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            return QSize(size.width() + 2 * kFieldPadX, size.height() + 2 * kFieldPadY - 2);
        break;
    case CT_ComboBox:
        // The 46 pixels added cover the 44 that the edit field rectangle takes off. The font
        // height is the least content height, so a box with no entries is still one line tall.
        return QSize(size.width() + kFieldPadX + kComboArrowWidth + 6,
                     qMax(size.height(), option->fontMetrics.height()) + 2 * (kFieldPadY - 1) + 2);
    case CT_ToolButton:
        if (flag(widget, "fab"))
            return size;
        return QSize(size.width() + 2 * kToolButtonPad - 2, size.height() + 2 * kToolButtonPad - 2);
    case CT_HeaderSection:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            const QSize text = header->fontMetrics.size(0, header->text);
            // The width is built from the header text instead of the size passed in: text 60 by 16
            // gives 84 by 32, and a 16 pixel icon adds 22 to the width.
            int width = text.width() + 2 * kHeaderPadX + 4;
            int height = text.height();
            if (!header->icon.isNull()) {
                // Asked through proxy() so that a style wrapped around this one can still change
                // the icon size.
                const int icon = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
                width += icon + 6;
                height = qMax(height, icon);
            }
            return QSize(width, height + 2 * kHeaderPadY);
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        // With the margin of 2 on both sides, 6 pixels are left for the thickness of the handle.
        return kScrollBarExtent;
    case PM_ScrollBarSliderMin:
        return kScrollHandleMin;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 8;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // Labels stay in place while a button is pressed.
        return 0;
    case PM_DefaultFrameWidth:
        if (qobject_cast<const QAbstractItemView*>(widget))
            return 1;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        return kBullet;
    case SH_Table_GridLineColor:
        // Style hints are ints, so the colour travels as its packed ARGB value and the table view
        // turns it back into a colour.
        return int(m_theme.border().rgba());
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace velmo
