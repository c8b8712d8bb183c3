#pragma once

#include "BalanceChangeData.h"
#include "ChargeItemData.h"
#include "core/Result.h"

namespace velmo {

class LocalDatabase;

// Writes the books' rows. Each is written inside the transaction of the change it tells of (the
// charge with its day's sales entry, the balance with the customer's row), so the books and what
// they describe are never apart. Each row names the shift current as it is written; the item's own
// `shiftId` is not read.
class BooksWriter {
public:
    explicit BooksWriter(LocalDatabase& db);

    Status recordCharge(const ChargeItemData& item);
    Status recordBalanceChange(const BalanceChangeData& change);

private:
    LocalDatabase& m_db;
};

} // namespace velmo
