#pragma once

#include "books/ChargeItemData.h"
#include "core/DateTime.h"
#include "core/Result.h"

#include <QList>
#include <QString>

namespace velmo {

class Clock;
class LocalDatabase;
class Pricing;
class SalesLedger;
struct RecordData;

// Books charges: prices a purchased portion, adds it to the play record's `time_cost` and to the
// day's sales entry. Each charge is all or nothing, so the record and the day's total always agree;
// a run of portions stops at the first failure and keeps the portions charged before it.
class PlayCharger {
public:
    PlayCharger(LocalDatabase& db, const Pricing& pricing, SalesLedger& ledger, const Clock& clock);

    // The price of a portion (a time-of-day duration; its hours and minutes count).
    Result<double> priceOf(DateTime portion, const QString& consoleType, bool multiplayer, bool micSupport) const;
    // Charges one portion to record `recordId` in a transaction of its own (a savepoint inside the
    // caller's); yields the amount charged.
    Result<double> chargePortion(DateTime portion, const QString& consoleType, bool multiplayer, bool micSupport,
                                 qint64 recordId);
    // Adds the charge's amount to its record's `time_cost` (one statement) and to today's sales
    // entry, and itemises it in the books. Call inside a transaction: a failure of any leaves it to
    // the caller to roll them all back.
    Status bookWithin(const ChargeItemData& charge);

    // The `console_type` of the console named `console`; a failure when there is no such console.
    Result<QString> consoleTypeOf(const QString& console);
    // The console type `record` is priced by: its console's, or, when that console was deleted, the
    // one it was sold on; a failure when neither is known.
    Result<QString> consoleTypeOf(const RecordData& record);

    // What of `record` is still uncharged: the entries of its portion list, or, with an empty list,
    // its whole purchase unless that was charged already.
    static Result<QList<DateTime>> unchargedPortions(const RecordData& record);

    // Charges the uncharged portions of `record` in order; yields the total charged. Call inside a
    // transaction: on a failure the portions charged before it stay booked, and the failure is returned.
    Result<double> chargeUncharged(const RecordData& record, const QString& consoleType);

private:
    LocalDatabase& m_db;
    const Pricing& m_pricing;
    SalesLedger& m_ledger;
    const Clock& m_clock;
    // Built once: the connection keeps each compiled, so a charge compiles nothing.
    QString m_addCostSql;
    QString m_consoleTypeSql;
};

} // namespace velmo
