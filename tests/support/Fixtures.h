#pragma once

#include "core/DateTime.h"
#include "core/Result.h"

#include <QString>

namespace velmo {
class ListFeed;
class LocalDatabase;
}

namespace velmo::test {

// Prices of a console type. The defaults are distinct primes, so a wrong column shows in a sum.
struct Prices {
    QString thirtyMinute = QStringLiteral("7");
    QString noble = QStringLiteral("11");
    QString uprising = QStringLiteral("23");
    QString worrier = QStringLiteral("31");
    QString masterChief = QStringLiteral("43");
    QString predator = QStringLiteral("59");
    QString multiplayer = QStringLiteral("0.0");
    QString microphone = QStringLiteral("0.0");
};

// Rows that tests and benchmarks put into a desk's database; each yields the new row's id.
Result<qint64> addConsoleType(LocalDatabase& db, const QString& name, DateTime added, const Prices& prices = {});
Result<qint64> addConsole(LocalDatabase& db, const QString& name, const QString& type, DateTime added,
                          const QString& status = QStringLiteral("Free"));
Result<qint64> addCustomer(LocalDatabase& db, const QString& name, DateTime added,
                           const QString& owning = QStringLiteral("00.00"));

// Waits for the first answer of `feed`, then reads page after page until none follows: the number
// of answers read, 0 when one did not come in time.
int readEveryPage(ListFeed& feed);

} // namespace velmo::test
