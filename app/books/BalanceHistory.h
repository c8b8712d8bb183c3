#pragma once

#include "BalanceChangeData.h"
#include "core/Result.h"

#include <QList>

namespace velmo {

class LocalDatabase;

// The recorded changes of customers' balances.
class BalanceHistory {
public:
    explicit BalanceHistory(LocalDatabase& db);

    // Every change of the customer with row id `customerId`, the latest first.
    Result<QList<BalanceChangeData>> ofCustomer(qint64 customerId);

private:
    LocalDatabase& m_db;
};

} // namespace velmo
