#pragma once

#include "core/DateTime.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace velmo {

class Clock;
class Countdown;

// The one timer behind every running countdown. It wakes once at each whole second of the clock
// (and, besides, exactly at the earliest end among the countdowns, so an end is not noticed up to a
// second late), brings every countdown up to date and sleeps when none is running. Owned by the
// screen that shows countdowns; the countdowns must not outlive it.
class CountdownTicker : public QObject {
    Q_OBJECT
public:
    explicit CountdownTicker(const Clock& clock, QObject* parent = nullptr);
    ~CountdownTicker() override;

    const Clock& clock() const { return m_clock; }
    // Brings every running countdown up to the clock and plans the next wake-up. The timer calls it;
    // tests that move a manual clock call it themselves.
    void tick();
    int runningCount() const { return int(m_running.size()); }
    // Timer wake-ups so far (for measurements).
    qint64 wakeUps() const { return m_wakeUps; }

private:
    friend class Countdown;
    void attach(Countdown* countdown);
    void detach(Countdown* countdown);
    void schedule(DateTime now);
    void wake();

    const Clock& m_clock;
    QTimer m_timer;
    QList<Countdown*> m_running;
    qint64 m_wakeUps = 0;
};

} // namespace velmo
