/*
 * Reads one customer's balance changes through a filter with a bound id.
 */
#include "BalanceHistory.h"

#include "db/LocalDatabase.h"

namespace velmo {

BalanceHistory::BalanceHistory(LocalDatabase& db) : m_db(db) { }

Result<QList<BalanceChangeData>> BalanceHistory::ofCustomer(qint64 customerId)
{
    // The id settles the order of changes that carry the same time.
    return m_db.get<BalanceChangeData>(Query::filter(QStringLiteral("customer_id = ?"), {customerId})
                                           .orderedBy(QStringLiteral("changed_at"), true)
                                           .orderedBy(QStringLiteral("id"), true));
}

} // namespace velmo
