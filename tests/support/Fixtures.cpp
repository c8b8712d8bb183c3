#include "Fixtures.h"

#include "db/LocalDatabase.h"
#include "db/Records.h"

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

} // namespace velmo::test
