/*
 * Polls the connection on a timer and shows the outcome as a tinted icon on a pale round chip.
 * Each answer goes into the shared AppContext first, and rebuild then reads it back from there to
 * choose the picture, words and colours.
 */
#include "OnlineIndicator.h"

#include "context/AppContext.h"
#include "net/ConnectivityCheck.h"
#include "theme/Icons.h"
#include "theme/ThemeStyle.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace velmo {
namespace {
const QColor kOnline(0x4C, 0xAF, 0x50);
const QColor kOffline(0xF4, 0x43, 0x36);
} // namespace

OnlineIndicator::OnlineIndicator(AppContext& ctx, QWidget* parent)
    : QLabel(parent), m_ctx(ctx), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("onlineIndicator"));
    setFixedSize(40, 40);
    setAlignment(Qt::AlignCenter);
    // Starts from the stored flag; the first timed check comes one full interval later.
    rebuild();
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &OnlineIndicator::checkNow);
    m_timer->start();
}

void OnlineIndicator::checkNow()
{
    if (m_checking)
        return;
    // Cleared only by the answer, so timer ticks that arrive while one is pending do nothing.
    m_checking = true;
    QPointer<OnlineIndicator> self(this);
    AppContext* ctx = &m_ctx;
    // The answer is stored even when the indicator went away meanwhile.
    m_ctx.connectivity().check(nullptr, [self, ctx](bool online) {
        // Must come before rebuild, which reads the flag from the context.
        ctx->setOnline(online);
        if (self) {
            self->m_checking = false;
            // Redrawn only when the answer changed: a repaint every ten seconds that shows the same
            // chip wakes the painting threads for nothing.
            if (self->m_shownOnline != online)
                self->rebuild();
        }
    });
}

void OnlineIndicator::rebuild()
{
    m_shownOnline = m_ctx.online();
    const QColor color = m_shownOnline ? kOnline : kOffline;
    const QString text = m_shownOnline ? onlineText() : offlineText();
    setPixmap(icons::pixmap(m_shownOnline ? u"online" : u"offline", color, 22, devicePixelRatioF()));
    setToolTip(text);
    setAccessibleName(text);
    m_chip = color;
    // The icon's own colour at about 14 percent opacity (36 of 255).
    m_chip.setAlpha(36);
    update();
}

void OnlineIndicator::paintEvent(QPaintEvent* event)
{
    {
        // This painter has to end before QLabel opens its own on the same widget. Half the height
        // as radius makes the 40 by 40 chip a circle.
        QPainter painter(this);
        paintRoundedPanel(painter, QRectF(rect()), height() / 2.0, m_chip, Qt::transparent);
    }
    QLabel::paintEvent(event);
}

} // namespace velmo
