#pragma once

#include "core/DateTime.h"
#include "db/FieldTraits.h"

#include <QString>

namespace velmo {

// A portion of play that could not be charged when it fell due (the desk's table `owed_portion`):
// when, for which play record, on which console and console type, for whom, how long (a
// time-of-day duration: its hours and minutes count) with which extras, why it could not be
// charged, and when it was charged at last (`chargedAt` at the epoch while it is still owed) and
// for how much.
struct OwedPortionData {
    qint64 id = 0;
    DateTime owedAt;
    qint64 recordId = 0;
    QString console;
    QString consoleType;
    QString user;
    DateTime portion;
    bool multiplayer = false;
    bool micSupport = false;
    QString reason;
    DateTime chargedAt;
    double chargedAmount = 0.0;

    bool charged() const { return chargedAt.secondsSinceEpoch() != 0; }

    static constexpr const char* kTable = "owed_portion";
    static constexpr const char* kTypeName = "OwedPortionData";
    static constexpr auto kFields
        = std::make_tuple(field("id", "id", &OwedPortionData::id), field("owed_at", "owedAt", &OwedPortionData::owedAt),
            field("record_id", "recordId", &OwedPortionData::recordId),
            field("console", "console", &OwedPortionData::console),
            field("console_type", "consoleType", &OwedPortionData::consoleType),
            field("user", "user", &OwedPortionData::user), field("portion", "portion", &OwedPortionData::portion),
            field("multiplayer", "multiplayer", &OwedPortionData::multiplayer),
            field("mic_support", "micSupport", &OwedPortionData::micSupport),
            field("reason", "reason", &OwedPortionData::reason),
            field("charged_at", "chargedAt", &OwedPortionData::chargedAt),
            field("charged_amount", "chargedAmount", &OwedPortionData::chargedAmount));
    bool operator==(const OwedPortionData&) const = default;
};

} // namespace velmo
