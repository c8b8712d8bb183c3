/*
 * Checks how a countdown follows its end time and how several countdowns share one ticker. Except
 * in the last test, time stands still until clock.advance() moves it, and a running countdown
 * notices the move at the next ticker.tick(), so the advance comes first and the tick second. The
 * clock is declared before the ticker and the ticker before the countdowns, since each is built
 * from the one before and locals are destroyed in reverse order. The last test uses the system
 * clock instead and measures how late the ends are signalled.
 */
#include "core/Clock.h"
#include "play/Countdown.h"
#include "play/CountdownTicker.h"
#include "support/TestContext.h"

#include <QtTest>

#include <memory>

using namespace velmo;
using namespace std::chrono_literals;

class TestCountdown : public QObject {
    Q_OBJECT
private slots:
    void endsAtOnceWhenTheEndHasCome_data()
    {
        // Zero is the boundary: an end equal to the current time already counts as reached.
        QTest::addColumn<qint64>("offsetMs");
        QTest::newRow("ended a second ago") << qint64(-1000);
        QTest::newRow("ends right now") << qint64(0);
    }
    void endsAtOnceWhenTheEndHasCome()
    {
        QFETCH(qint64, offsetMs);
        ManualClock clock(test::at(2026, 12, 16, 14, 3, 7));
        CountdownTicker ticker(clock);
        Countdown countdown(ticker);
        QSignalSpy ended(&countdown, &Countdown::ended);
        // With the end already reached, start() emits ended before it returns, so the count is 1
        // without a tick. The spy has to be connected before this call to see it.
        countdown.start(clock.now() + std::chrono::milliseconds(offsetMs));
        QCOMPARE(ended.count(), 1);
        QVERIFY(countdown.hasEnded());
        QCOMPARE(countdown.text(), QStringLiteral("00:00:00"));
        QCOMPARE(ticker.runningCount(), 0);
        clock.advance(1s);
        ticker.tick();
        QCOMPARE(ended.count(), 1);
    }

    void countsDownAndEndsOnce()
    {
        ManualClock clock(test::at(2026, 12, 16, 14, 3, 7));
        CountdownTicker ticker(clock);
        Countdown countdown(ticker);
        QSignalSpy ended(&countdown, &Countdown::ended);
        QSignalSpy changed(&countdown, &Countdown::changed);
        // Time left is rounded up to whole seconds: 2500 ms show as 3, then 1500 ms as 2, 1100 ms
        // still as 2, and 1 ms as 1. Zero therefore appears exactly when the countdown ends.
        countdown.start(clock.now() + 2500ms);
        QVERIFY(countdown.isRunning());
        QCOMPARE(countdown.text(), QStringLiteral("00:00:03")); // a started second still shows
        clock.advance(1s);
        ticker.tick();
        QCOMPARE(countdown.text(), QStringLiteral("00:00:02"));
        QCOMPARE(changed.count(), 1);
        clock.advance(400ms);
        ticker.tick();
        QCOMPARE(changed.count(), 1); // still the same second shown: nothing to redraw
        clock.advance(1099ms);
        ticker.tick();
        QCOMPARE(countdown.text(), QStringLiteral("00:00:01")); // one millisecond left
        QCOMPARE(ended.count(), 0);
        clock.advance(1ms);
        ticker.tick();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(countdown.text(), QStringLiteral("00:00:00"));
        QCOMPARE(ticker.runningCount(), 0);
        clock.advance(5s);
        ticker.tick();
        countdown.setEnd(clock.now() + 1h); // an ended countdown stays ended
        ticker.tick();
        QCOMPARE(ended.count(), 1);
    }

    void hoursAreNotWrapped_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("under ten") << qint64(9 * 3600 + 5 * 60 + 9) << "09:05:09";
        // 108,309 seconds; a time-of-day format would wrap these 30 hours to 06:05:09.
        QTest::newRow("a day and more") << qint64(30 * 3600 + 5 * 60 + 9) << "30:05:09";
        QTest::newRow("three-digit hours") << qint64(100 * 3600) << "100:00:00";
    }
    void hoursAreNotWrapped()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        ManualClock clock(test::at(2026, 12, 16, 14, 3, 7));
        CountdownTicker ticker(clock);
        Countdown countdown(ticker);
        countdown.start(clock.now() + std::chrono::seconds(seconds));
        QCOMPARE(countdown.text(), text);
        QCOMPARE(countdown.hoursText() + u':' + countdown.minutesText() + u':' + countdown.secondsText(), text);
    }

    void countsTowardsTheLatestEnd()
    {
        ManualClock clock(test::at(2026, 12, 16, 14, 3, 7));
        CountdownTicker ticker(clock);
        Countdown countdown(ticker);
        QSignalSpy ended(&countdown, &Countdown::ended);
        countdown.start(clock.now() + 10s);
        // The clock does not move before the tick, so a full hour is expected: the new end
        // replaces the old one instead of adding to its ten seconds.
        countdown.setEnd(clock.now() + 1h);
        ticker.tick();
        QCOMPARE(countdown.text(), QStringLiteral("01:00:00"));
        countdown.setEnd(clock.now() - 1s);
        QCOMPARE(ended.count(), 0); // only at the next tick
        ticker.tick();
        QCOMPARE(ended.count(), 1);
    }

    // The end handler of one tile may rebuild the list and so destroy other countdowns mid-tick.
    void endHandlerMayDestroyOtherCountdowns()
    {
        ManualClock clock(test::at(2026, 12, 16, 14, 3, 7));
        CountdownTicker ticker(clock);
        auto first = std::make_unique<Countdown>(ticker);
        auto second = std::make_unique<Countdown>(ticker);
        auto third = std::make_unique<Countdown>(ticker);
        int ends = 0;
        connect(first.get(), &Countdown::ended, this, [&] {
            ++ends;
            second.reset();
        });
        connect(third.get(), &Countdown::ended, this, [&] { ++ends; });
        // One common end makes all three due in the same tick, so second is destroyed while that
        // tick is still signalling ends.
        for (Countdown* c : {first.get(), second.get(), third.get()})
            c->start(clock.now() + 1s);
        clock.advance(1s);
        ticker.tick();
        // The two ends are those of first and third: losing second must not make the tick skip a
        // countdown that is still due.
        QCOMPARE(ends, 2);
        QCOMPARE(ticker.runningCount(), 0);
    }

    // On the real clock: a few ending countdowns among many long ones. Each end is signalled on
    // time, not at the next whole second, and the ticker wakes about once a second, not once per
    // countdown.
    void sharedTickerOnTheRealClock()
    {
        SystemClock clock;
        CountdownTicker ticker(clock);
        std::vector<std::unique_ptr<Countdown>> countdowns;
        const DateTime start = clock.now();
        const QList<Micros> ends = {1300ms, 1650ms, 2100ms};
        QList<Micros> lateness;
        for (Micros offset : ends) {
            auto c = std::make_unique<Countdown>(ticker);
            const DateTime end = start + offset;
            // The end is captured by value because the handler runs long after this loop
            // iteration; lateness and clock outlive the wait and can be references.
            connect(c.get(), &Countdown::ended, this, [&lateness, &clock, end] { lateness << (clock.now() - end); });
            c->start(end);
            countdowns.push_back(std::move(c));
        }
        for (int i = 0; i < 40; ++i) {
            countdowns.push_back(std::make_unique<Countdown>(ticker));
            countdowns.back()->start(start + 1h);
        }
        QTRY_COMPARE_WITH_TIMEOUT(lateness.size(), ends.size(), 4000);
        // The count is in microseconds, and the division drops the fraction, so one is added to
        // round up. With 2.15 s elapsed this gives 3, and the bound below is 3 + 3 + 1 = 7
        // wake-ups for 43 countdowns.
        const qint64 elapsedSeconds = (clock.now() - start).count() / 1'000'000 + 1;
        for (Micros late : lateness) {
            QVERIFY2(late >= 0us, qPrintable(QString::number(late.count())));
            QVERIFY2(late < 250ms, qPrintable(QString::number(late.count())));
        }
        // One wake-up per whole second plus one per distinct end, give or take one.
        QVERIFY2(ticker.wakeUps() <= elapsedSeconds + ends.size() + 1, qPrintable(QString::number(ticker.wakeUps())));
        QCOMPARE(ticker.runningCount(), 40);
        QCOMPARE(countdowns.back()->text().left(5), QStringLiteral("00:59"));
    }
};

#include "tst_countdown.moc"

// The object is returned without a parent, so the caller has to delete it.
QObject* makeCountdownTests() { return new TestCountdown; }
