#pragma once

#include "core/DateTime.h"
#include "db/FieldTraits.h"

#include <QString>

namespace velmo {

// An attendant's turn at the desk (the desk's table `shift`). Its takings are those charged from
// `openedAt` until `endedAt`, which stays at the epoch while it is the desk's current shift; it is
// closed once its drawer was counted (`closedAt`, at the epoch until then, and `countedCash`).
struct ShiftData {
    qint64 id = 0;
    qint64 attendantId = 0;
    QString attendant;
    DateTime openedAt;
    double openingFloat = 0.0;
    DateTime endedAt;
    DateTime closedAt;
    double countedCash = 0.0;

    bool current() const { return endedAt.secondsSinceEpoch() == 0; }
    bool closed() const { return closedAt.secondsSinceEpoch() != 0; }

    static constexpr const char* kTable = "shift";
    static constexpr const char* kTypeName = "ShiftData";
    static constexpr auto kFields = std::make_tuple(field("id", "id", &ShiftData::id),
        field("attendant_id", "attendantId", &ShiftData::attendantId),
        field("attendant", "attendant", &ShiftData::attendant), field("opened_at", "openedAt", &ShiftData::openedAt),
        field("opening_float", "openingFloat", &ShiftData::openingFloat),
        field("ended_at", "endedAt", &ShiftData::endedAt), field("closed_at", "closedAt", &ShiftData::closedAt),
        field("counted_cash", "countedCash", &ShiftData::countedCash));
    bool operator==(const ShiftData&) const = default;
};

} // namespace velmo
