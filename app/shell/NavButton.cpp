/*
 * Draws a side panel entry by hand from a few state flags. The setters and the enter and leave
 * events only store a flag and ask for a repaint; paintEvent then works out background, icon,
 * title and dot afresh from those flags. The colours are copied in at construction, so a theme
 * change needs new buttons.
 */
#include "NavButton.h"

#include "theme/Icons.h"

#include <QPainter>

namespace velmo {
namespace {
constexpr int kHeight = 44;
constexpr int kIcon = 22;
constexpr int kPadding = 14;
constexpr int kDot = 10;
const QColor kDotColor(0xF4, 0x43, 0x36);
} // namespace

NavButton::NavButton(const QString& iconName, const QString& title, Colors colors, QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName), m_colors(std::move(colors))
{
    setText(title);
    setToolTip(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
}

void NavButton::setSelected(bool selected)
{
    m_selected = selected;
    setProperty("selected", selected);
    update();
}

void NavButton::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // The size hint depends on this flag, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void NavButton::setDot(Dot dot)
{
    m_dot = dot;
    setProperty("dot", dot != Dot::None);
    update();
}

QSize NavButton::sizeHint() const
{
    if (m_collapsed)
        return {kHeight, kHeight};
    // The fixed parts add up to 82 pixels (28 + 22 + 14 + 10 + 8), so a 60-pixel title asks for
    // 142. Room for the dot is counted even when none is set, which keeps the hint steady when one
    // appears.
    return {kPadding * 2 + kIcon + 14 + fontMetrics().horizontalAdvance(text()) + kDot + 8, kHeight};
}

void NavButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_colors.selectedBackground);
        p.drawRoundedRect(box, 10, 10);
    } else if (m_hover || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_colors.hover);
        p.drawRoundedRect(box, 10, 10);
    }
    // Selection outranks hover here as it does for the background.
    const QColor ink = m_selected ? m_colors.primary : (m_hover ? m_colors.text : m_colors.muted);

    const int iconX = m_collapsed ? (width() - kIcon) / 2 : kPadding;
    const QRect iconRect(iconX, (height() - kIcon) / 2, kIcon, kIcon);
    p.drawPixmap(iconRect, icons::pixmap(m_iconName, ink, kIcon, devicePixelRatioF()));

    // The ring in the panel's colour sets the dot apart from the icon beneath it.
    auto drawDot = [&](QPointF centre) {
        p.setPen(QPen(m_colors.panel, 2));
        p.setBrush(kDotColor);
        p.drawEllipse(centre, kDot / 2.0, kDot / 2.0);
    };

    if (!m_collapsed) {
        QFont f = font();
        f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(m_selected ? m_colors.primary : m_colors.text);
        // QRect::right() is the last pixel inside, 35 here, so the title starts at 49. A 200-pixel
        // button leaves it 127 pixels.
        const QRect textRect(iconRect.right() + 14, 0, width() - iconRect.right() - 14 - kPadding - kDot, height());
        // Measured in the weight it is drawn in, since DemiBold runs wider than Normal.
        const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (m_dot == Dot::AfterTitle) {
            // Follows the shortened text, so the dot stays beside a title that was cut.
            const int x = textRect.left() + QFontMetrics(f).horizontalAdvance(shown) + 8 + kDot / 2;
            drawDot(QPointF(x, height() / 2.0));
        }
    }
    // A collapsed button has no title to follow, so that dot moves to the icon's corner.
    if (m_dot == Dot::OnIcon || (m_collapsed && m_dot == Dot::AfterTitle))
        drawDot(QPointF(iconRect.right() - 1, iconRect.bottom() - 1));
}

} // namespace velmo
