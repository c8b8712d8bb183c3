#pragma once

#include "core/DateTime.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace velmo {

class CountdownTicker;

// The live "time left" of one console tile: counts down to an end instant on the shared ticker,
// exposes the time left as two-digit hours, minutes and seconds (hours not wrapped at 24), and
// signals its end exactly once. Display only: nothing is written while it runs.
class Countdown : public QObject {
    Q_OBJECT
public:
    explicit Countdown(CountdownTicker& ticker, QObject* parent = nullptr);
    ~Countdown() override;

    // Counts down to `end`. An end that has already come ends the countdown at once (the signal is
    // emitted before start returns, so connect first). A countdown starts once; later calls act as
    // setEnd.
    void start(DateTime end);
    // The end of the tile's latest build; the next tick counts towards it.
    void setEnd(DateTime end);
    DateTime end() const { return m_end; }
    bool isRunning() const { return m_started && !m_ended; }
    bool hasEnded() const { return m_ended; }

    // Time left as of the last tick; never negative.
    Micros timeLeft() const { return m_left; }
    // Whole seconds shown: the time left rounded up, so the display reads 00:00:00 only at the end.
    qint64 shownSeconds() const;
    QString hoursText() const;
    QString minutesText() const;
    QString secondsText() const;
    // "HH:MM:SS".
    QString text() const;

signals:
    // The shown time changed.
    void changed();
    // The end was reached; emitted once.
    void ended();

private:
    friend class CountdownTicker;
    // Brings the time left up to `now`; ends the countdown when nothing is left.
    void advance(DateTime now);

    QPointer<CountdownTicker> m_ticker; // gone when the screen that owns it closed first
    DateTime m_end;
    Micros m_left{0};
    bool m_started = false;
    bool m_ended = false;
};

} // namespace velmo
