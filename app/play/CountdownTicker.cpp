#include "CountdownTicker.h"

#include "Countdown.h"
#include "core/Clock.h"

#include <QPointer>

namespace velmo {
namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
// A wake-up this close before a whole second serves that second too, so a timer that fires a hair
// early does not cause a second wake-up right after.
constexpr qint64 kMergeMicros = 2'000;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

} // namespace

CountdownTicker::CountdownTicker(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CountdownTicker::wake);
}

CountdownTicker::~CountdownTicker() = default;

void CountdownTicker::attach(Countdown* countdown)
{
    if (!m_running.contains(countdown))
        m_running.append(countdown);
    schedule(m_clock.now());
}

void CountdownTicker::detach(Countdown* countdown)
{
    m_running.removeOne(countdown);
    if (m_running.isEmpty())
        m_timer.stop();
}

void CountdownTicker::wake()
{
    ++m_wakeUps;
    tick();
}

void CountdownTicker::tick()
{
    const DateTime now = m_clock.now();
    // Copy with guards: an end handler may destroy other countdowns (a tile list rebuilt).
    QList<QPointer<Countdown>> running;
    running.reserve(m_running.size());
    for (Countdown* c : std::as_const(m_running))
        running.append(c);
    for (const QPointer<Countdown>& c : std::as_const(running))
        if (c)
            c->advance(now);
    schedule(m_clock.now());
}

void CountdownTicker::schedule(DateTime now)
{
    if (m_running.isEmpty()) {
        m_timer.stop();
        return;
    }
    const qint64 us = now.microsecondsSinceEpoch();
    qint64 next = (floorDiv(us + kMergeMicros, kMicrosPerSecond) + 1) * kMicrosPerSecond;
    for (const Countdown* c : std::as_const(m_running))
        next = std::min(next, c->end().microsecondsSinceEpoch());
    const qint64 waitMicros = std::max<qint64>(next - us, 0);
    m_timer.start(int((waitMicros + 999) / 1000));
}

} // namespace velmo
