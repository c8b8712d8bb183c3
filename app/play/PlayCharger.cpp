/*
 * Turns portions of play into money on a record and in the sales ledger. A portion is priced
 * first, then booked by raising the record's time_cost and adding an item to the ledger; both
 * writes must share one transaction to stay in step. Around that core, the code finds the console
 * type to price by and works out which portions of a record are still to be charged, so that a
 * whole record can be charged in one call.
 */
#include "PlayCharger.h"

#include "PlayConsoleTypes.h"
#include "PortionList.h"
#include "Pricing.h"
#include "SalesLedger.h"
#include "core/Clock.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {
namespace {

// The one column a charge reads of a console.
struct ConsoleTypeName {
    QString consoleType;
    static constexpr const char* kTable = "console";
    static constexpr const char* kTypeName = "ConsoleTypeName";
    static constexpr auto kFields = std::make_tuple(field("console_type", "consoleType", &ConsoleTypeName::consoleType));
};

} // namespace

PlayCharger::PlayCharger(LocalDatabase& db, const Pricing& pricing, SalesLedger& ledger, const Clock& clock)
    : m_db(db),
      m_pricing(pricing),
      m_ledger(ledger),
      m_clock(clock),
      m_addCostSql(QStringLiteral("UPDATE record SET time_cost = time_cost + ? WHERE id = ?")),
      m_consoleTypeSql(db.selectSql(QString::fromLatin1(ConsoleTypeName::kTable), columnNames<ConsoleTypeName>(),
                                    Query::filter(QStringLiteral("name = ?")).limitedTo(1)))
{
}

Result<double> PlayCharger::priceOf(DateTime portion, const QString& consoleType, bool multiplayer,
                                    bool micSupport) const
{
    // The duration is read as a local time of day: a portion whose local time is 01:30:45 is
    // priced as 1 hour 30 minutes, and its seconds and date play no part.
    const LocalFields f = portion.local();
    return m_pricing.price(f.hour, f.minute, consoleType, multiplayer, micSupport);
}

Result<double> PlayCharger::chargePortion(DateTime portion, const QString& consoleType, bool multiplayer,
                                          bool micSupport, qint64 recordId)
{
    Result<double> charged = 0.0;
    const Status done = m_db.transaction([&]() -> Status {
        charged = priceOf(portion, consoleType, multiplayer, micSupport);
        if (!charged)
            return Status::of(charged);
        // Only the record id stands for the play here; console, user and attendant keep their
        // defaults. A caller that wants them in the books fills its own item and calls bookWithin.
        ChargeItemData charge;
        charge.recordId = recordId;
        charge.consoleType = consoleType;
        charge.portionSeconds = qint64(timeofday::hoursMinutes(portion).count());
        charge.amount = *charged;
        charge.kind = QString(chargekind::timeUp);
        return bookWithin(charge);
    });
    if (!done)
        return Result<double>::failure(done.error());
    return charged;
}

Status PlayCharger::bookWithin(const ChargeItemData& charge)
{
    const auto updated = m_db.write(QStringLiteral("record"), m_addCostSql, {charge.amount, charge.recordId});
    if (!updated)
        return Status::of(updated);
    // An update that matches no record is not an SQL error, so the row count is checked before the
    // ledger is touched; otherwise the day's sales would gain an amount that no record carries.
    if (*updated == 0)
        return Status::failure(QStringLiteral("No row matches."));
    return m_ledger.add({charge}, m_clock.now());
}

Result<QString> PlayCharger::consoleTypeOf(const QString& console)
{
    auto rows = m_db.selectRows<ConsoleTypeName>(m_consoleTypeSql, {console});
    if (!rows)
        return Result<QString>::failure(rows.error());
    if (rows->isEmpty())
        return Result<QString>::failure(QStringLiteral("The console %1 no longer exists.").arg(console));
    return rows->first().consoleType;
}

Result<QString> PlayCharger::consoleTypeOf(const RecordData& record)
{
    const Result<QString> current = consoleTypeOf(record.console);
    if (current)
        return current;
    const Result<QString> soldOn = PlayConsoleTypes::soldOn(m_db, record.id);
    if (!soldOn)
        return soldOn;
    // An empty type means none was remembered for this play. The caller then gets the first
    // lookup's failure, which names the console, instead of an empty type it might try to price
    // by.
    if (soldOn->isEmpty())
        return current;
    return soldOn;
}

Result<QList<DateTime>> PlayCharger::unchargedPortions(const RecordData& record)
{
    const Result<PortionList> list = PortionList::parse(record.timePurchasedList);
    if (!list)
        return Result<QList<DateTime>>::failure(list.error());
    if (!list->isEmpty())
        return list->portions();
    // The flag counts only when the list is empty: listed portions are returned above even if
    // moneyAdded is set.
    if (!record.moneyAdded)
        return QList<DateTime>{record.timePurchased};
    return QList<DateTime>{};
}

Result<double> PlayCharger::chargeUncharged(const RecordData& record, const QString& consoleType)
{
    const Result<QList<DateTime>> portions = unchargedPortions(record);
    if (!portions)
        return Result<double>::failure(portions.error());
    double total = 0.0;
    for (DateTime portion : *portions) {
        // Each portion gets its own nested transaction. With prices 3.0 and 2.0 the result is 5.0;
        // if the second fails, the caller gets only the failure, not the 3.0 already booked.
        const Result<double> charged = chargePortion(portion, consoleType, record.multiplayer, record.micSupport, record.id);
        if (!charged)
            return charged;
        total += *charged;
    }
    return total;
}

} // namespace velmo
