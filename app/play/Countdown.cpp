/*
 * Counts down to an end instant by recomputing the time left from the clock on each advance(), so
 * late ticks add no error. start() attaches to the ticker, advance() detaches at zero and emits
 * the signals, and setEnd() moves the target until then.
 */
#include "Countdown.h"

#include "CountdownTicker.h"
#include "core/Clock.h"

namespace velmo {
namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;

QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

Countdown::Countdown(CountdownTicker& ticker, QObject* parent) : QObject(parent), m_ticker(&ticker) {}

Countdown::~Countdown()
{
    if (m_ticker)
        m_ticker->detach(this);
}

void Countdown::start(DateTime end)
{
    if (m_started) {
        setEnd(end);
        return;
    }
    m_started = true;
    m_end = end;
    if (!m_ticker)
        return;
    const DateTime now = m_ticker->clock().now();
    if (m_end <= now) {
        advance(now);
        return;
    }
    // Set here so that text() is right before the first tick.
    m_left = m_end - now;
    m_ticker->attach(this);
}

void Countdown::setEnd(DateTime end)
{
    if (m_ended)
        return;
    m_end = end;
    if (m_started && m_ticker)
        m_ticker->schedule(m_ticker->clock().now());
}

void Countdown::advance(DateTime now)
{
    if (m_ended)
        return;
    const qint64 shownBefore = shownSeconds();
    const Micros left = m_end - now;
    m_left = left.count() > 0 ? left : Micros(0);
    if (m_left.count() <= 0) {
        // Below one microsecond: the time is up.
        m_ended = true;
        if (m_ticker)
            m_ticker->detach(this);
        emit changed();
        emit ended();
        return;
    }
    // Several ticks can fall within one shown second, and only a change in the digits is
    // announced.
    if (shownSeconds() != shownBefore)
        emit changed();
}

// 1 microsecond and 1,000,000 both show as 1 second; 1,000,001 shows as 2.
qint64 Countdown::shownSeconds() const { return (m_left.count() + kMicrosPerSecond - 1) / kMicrosPerSecond; }

QString Countdown::hoursText() const { return twoDigits(shownSeconds() / 3600); }

// 3725 seconds give 62 minutes, shown as 02 beside 01 hour and 05 seconds.
QString Countdown::minutesText() const { return twoDigits(shownSeconds() / 60 % 60); }

QString Countdown::secondsText() const { return twoDigits(shownSeconds() % 60); }

QString Countdown::text() const
{
    return hoursText() + QLatin1Char(':') + minutesText() + QLatin1Char(':') + secondsText();
}

} // namespace velmo
