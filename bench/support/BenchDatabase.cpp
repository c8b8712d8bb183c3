#include "BenchDatabase.h"

#include "support/Fixtures.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

#include <QFile>

#include <algorithm>
#include <random>

namespace velmo::bench {

void makeBenchDatabase(const QString& path, int records, int running)
{
    running = std::clamp(running, 0, records);
    const int consoles = std::max(50, running);
    QFile::remove(path);
    LocalDatabase db(path);
    if (!db.open())
        qFatal("cannot create %s", qPrintable(path));
    std::mt19937 rng(42);
    // The year ends at the clock's now, as it does for a lounge that opens this database today: the
    // running plays started minutes before it and end after it (none has less than ten minutes
    // left), so their countdowns run down from the real time of day instead of wrapping at it.
    const DateTime now = SystemClock().now();
    const DateTime yearAgo = now - std::chrono::hours(24 * 365);
    (void)db.transaction([&] {
        for (int t = 0; t < 5; ++t) {
            const test::Prices prices {QStringLiteral("5.0"), QStringLiteral("10.0"), QStringLiteral("18.0"),
                QStringLiteral("25.0"), QStringLiteral("32.0"), QStringLiteral("40.0"), {}, {}};
            (void)test::addConsoleType(db, QStringLiteral("Type %1").arg(t), yearAgo, prices);
        }
        for (int c = 0; c < consoles; ++c) {
            (void)test::addConsole(db, QStringLiteral("PS %1").arg(c + 1), QStringLiteral("Type %1").arg(c % 5), yearAgo,
                c < running ? QStringLiteral("Busy") : QStringLiteral("Free"));
        }
        for (int d = 0; d < 365; ++d) {
            FinancialCompanion day;
            day.money = decimalText(300 + d % 50);
            day.date = formatDate(yearAgo + std::chrono::hours(24 * d), DateFormat::YearMonthDayLong);
            (void)db.insert(day);
        }
        std::uniform_int_distribution<qint64> when(yearAgo.secondsSinceEpoch(), now.secondsSinceEpoch());
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> hours(0, 3);
        for (int i = 0; i < records; ++i) {
            const int kind = percent(rng);
            const int runningIndex = i - (records - running); // the running plays are the last ones
            const bool isRunning = runningIndex >= 0;
            const DateTime start = isRunning ? now - std::chrono::minutes(i % 20) : DateTime::fromSeconds(when(rng));
            const DateTime bought = timeofday::make(hours(rng), 30);
            RecordCompanion r;
            r.user = QStringLiteral("Customer %1").arg(i % 900);
            r.console = QStringLiteral("PS %1").arg((isRunning ? runningIndex : i % 50) + 1);
            r.timeRemaining = isRunning ? bought : timeofday::zero();
            r.timePurchased = bought;
            r.startTime = start;
            r.endTime = start + timeofday::hms(bought);
            r.canDeleteRecord = false;
            r.timer = QStringLiteral("Timer");
            r.timePurchasedList = QString();
            r.multiplayer = kind % 7 == 0;
            r.micSupport = kind % 11 == 0;
            r.timePaused = !isRunning && kind < 2;
            r.timeUp = !isRunning && kind >= 7;
            r.moneyAdded = !isRunning;
            r.deleted = !isRunning && kind >= 2 && kind < 7;
            r.timeCost = isRunning ? 0.0 : 25.0;
            (void)db.insert(r);
        }
        return Status();
    });
}

} // namespace velmo::bench
