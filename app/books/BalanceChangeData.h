#pragma once

#include "core/DateTime.h"
#include "db/FieldTraits.h"

#include <QString>

namespace velmo {

// One change of a local customer's balance (the desk's table `balance_change`): when, whose (the
// row id and the name at the time), by which attendant, "Pay" or "Borrow", the amount, and the
// balance texts before and after, as the customer's row held them.
struct BalanceChangeData {
    qint64 id = 0;
    DateTime changedAt;
    qint64 customerId = 0;
    QString customer;
    QString attendant;
    QString kind;
    double amount = 0.0;
    QString balanceBefore;
    QString balanceAfter;
    qint64 shiftId = 0;

    static constexpr const char* kTable = "balance_change";
    static constexpr const char* kTypeName = "BalanceChangeData";
    static constexpr auto kFields = std::make_tuple(field("id", "id", &BalanceChangeData::id),
        field("changed_at", "changedAt", &BalanceChangeData::changedAt),
        field("customer_id", "customerId", &BalanceChangeData::customerId),
        field("customer", "customer", &BalanceChangeData::customer),
        field("attendant", "attendant", &BalanceChangeData::attendant), field("kind", "kind", &BalanceChangeData::kind),
        field("amount", "amount", &BalanceChangeData::amount),
        field("balance_before", "balanceBefore", &BalanceChangeData::balanceBefore),
        field("balance_after", "balanceAfter", &BalanceChangeData::balanceAfter),
        field("shift_id", "shiftId", &BalanceChangeData::shiftId));
    bool operator==(const BalanceChangeData&) const = default;
};

} // namespace velmo
