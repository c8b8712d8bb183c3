#pragma once

#include "core/DateTime.h"
#include "db/FieldTraits.h"

#include <QLatin1StringView>
#include <QString>

namespace velmo {

// Why a charge was made: the play's time ran out (also found at start-up, for plays that fell due
// while the program was closed), it was paused or stopped, or an owed portion was charged later.
namespace chargekind {
inline constexpr QLatin1StringView timeUp("Time up");
inline constexpr QLatin1StringView pause("Pause");
inline constexpr QLatin1StringView stop("Stop");
inline constexpr QLatin1StringView owed("Owed");
} // namespace chargekind

// One charge that added to a day's sales entry (the desk's table `charge_item`): when, to which
// day's entry (its "yMMMMd" date text), for which play record, on which console and console type,
// for whom, sold by which attendant, how many seconds of play, for how much, why it was made, and in which shift (0 for
// none).
struct ChargeItemData {
    qint64 id = 0;
    DateTime chargedAt;
    QString day;
    qint64 recordId = 0;
    QString console;
    QString consoleType;
    QString user;
    QString attendant;
    qint64 portionSeconds = 0;
    double amount = 0.0;
    QString kind;
    qint64 shiftId = 0;

    static constexpr const char* kTable = "charge_item";
    static constexpr const char* kTypeName = "ChargeItemData";
    static constexpr auto kFields = std::make_tuple(field("id", "id", &ChargeItemData::id),
        field("charged_at", "chargedAt", &ChargeItemData::chargedAt), field("day", "day", &ChargeItemData::day),
        field("record_id", "recordId", &ChargeItemData::recordId),
        field("console", "console", &ChargeItemData::console),
        field("console_type", "consoleType", &ChargeItemData::consoleType),
        field("user", "user", &ChargeItemData::user), field("attendant", "attendant", &ChargeItemData::attendant),
        field("portion_seconds", "portionSeconds", &ChargeItemData::portionSeconds),
        field("amount", "amount", &ChargeItemData::amount), field("kind", "kind", &ChargeItemData::kind),
        field("shift_id", "shiftId", &ChargeItemData::shiftId));
    bool operator==(const ChargeItemData&) const = default;
};

} // namespace velmo
