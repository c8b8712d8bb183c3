#pragma once

#include "OwedPortionData.h"
#include "PlayCharger.h"
#include "Pricing.h"
#include "SalesLedger.h"
#include "core/Result.h"

#include <QList>

namespace velmo {

class AccountProvider;
class Clock;
class LocalDatabase;
struct RecordData;

// Portions of play that could not be charged when they fell due (a price that is not a number,
// nobody signed in, a console whose type is unknown): kept in table `owed_portion` so nothing is
// dropped, listed for the owner, and charged once their price can be made, exactly once.
class OwedPortions {
public:
    OwedPortions(LocalDatabase& db, const AccountProvider& account, const Clock& clock);

    // Keeps `portion` of `record` as owed, priced later by `consoleType` (empty when unknown), with
    // the reason it could not be charged now. Call inside the transaction that ends the play's
    // charge, so the portion is either charged or owed, never both and never neither.
    Status keep(const RecordData& record, const QString& consoleType, DateTime portion, const QString& reason);

    // The portions still owed, oldest first.
    Result<QList<OwedPortionData>> listOwed();
    // Every portion kept for play record `recordId`, charged or not, oldest first.
    Result<QList<OwedPortionData>> ofRecord(qint64 recordId);

    // Charges owed portion `owedId` by its console type's current prices: adds the price to its play
    // record's `time_cost` and to today's sales entry and marks it charged, in one transaction.
    // Refused (nothing written) when it was charged already, when its console type is unknown or
    // gone, or when it still cannot be priced. Yields the amount charged. `attendant` (the one at
    // the desk) is named in the books.
    Result<double> charge(qint64 owedId, const QString& attendant = {});

private:
    LocalDatabase& m_db;
    const Clock& m_clock;
    Pricing m_pricing;
    SalesLedger m_ledger;
    PlayCharger m_charger;
};

} // namespace velmo
