/*
 * Puts single rows into a database and drives a paged feed to its end. The add functions copy
 * their arguments into a companion record, leave its other fields at their defaults and pass on
 * the result of the insert, so the caller has to check for failure.
 */
#include "Fixtures.h"

#include "db/ListFeed.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

#include <QTest>

namespace velmo::test {

Result<qint64> addConsoleType(LocalDatabase& db, const QString& name, DateTime added, const Prices& prices)
{
    ConsoleTypeCompanion row;
    row.name = name;
    row.addedDate = added;
    row.thirtyMinute = prices.thirtyMinute;
    row.noble = prices.noble;
    row.uprising = prices.uprising;
    row.worrier = prices.worrier;
    row.masterChief = prices.masterChief;
    row.predator = prices.predator;
    row.multiplayer = prices.multiplayer;
    row.microphone = prices.microphone;
    return db.insert(row);
}

Result<qint64> addConsole(LocalDatabase& db, const QString& name, const QString& type, DateTime added,
                          const QString& status)
{
    ConsoleCompanion row;
    row.name = name;
    row.addedDate = added;
    row.status = status;
    row.consoleType = type;
    return db.insert(row);
}

Result<qint64> addCustomer(LocalDatabase& db, const QString& name, DateTime added, const QString& owning)
{
    UserCompanion row;
    row.name = name;
    row.addedDate = added;
    row.owning = owning;
    return db.insert(row);
}

int readEveryPage(ListFeed& feed)
{
    if (!QTest::qWaitFor([&feed] { return feed.hasAnswer() && !feed.reading(); }))
        return 0;
    // The first answer is page 1, so two further fetches give 3. A later timeout returns 0, not
    // the pages read so far. The time limit applies to each wait separately, not to the whole run.
    int pages = 1;
    while (feed.canFetchMore()) {
        feed.fetchMore();
        if (!QTest::qWaitFor([&feed] { return !feed.reading(); }))
            return 0;
        ++pages;
    }
    return pages;
}

} // namespace velmo::test
