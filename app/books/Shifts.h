#pragma once

#include "ShiftData.h"
#include "ShiftReport.h"
#include "core/Result.h"

#include <QList>

#include <optional>

namespace velmo {

class Clock;
class LocalDatabase;

// Attendants' shifts at the desk. One shift is current at a time: opening one ends the one before
// (which stays open, to be counted, until someone closes it). A shift left current by a crash or a
// power cut is still current at the next start, and can be closed then.
class Shifts {
public:
    Shifts(LocalDatabase& db, const Clock& clock);

    // The desk's current shift, if any.
    Result<std::optional<ShiftData>> current();
    // Ends the current shift and opens one for the attendant, with the opening float typed in (an
    // amount as prices are typed; empty reads as 0). Yields the new shift's id.
    Result<qint64> open(qint64 attendantId, const QString& attendant, const QString& openingFloatText);
    // Closes shift `shiftId` with the cash counted in its drawer, ending it first if it is current.
    // Refused, with nothing written, when the count is not an amount or the shift was closed already.
    Status close(qint64 shiftId, const QString& countedCashText);

    // Every shift, the latest first.
    Result<QList<ShiftData>> list();
    Result<ShiftReport> report(qint64 shiftId);

    // An amount as typed for money (digits with an optional point and two decimals, no sign);
    // nothing when it is not one.
    static std::optional<double> parseAmount(const QString& text);

private:
    LocalDatabase& m_db;
    const Clock& m_clock;
};

} // namespace velmo
