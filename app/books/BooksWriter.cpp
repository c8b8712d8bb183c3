/*
 * Inserts one books row per call, for a charge or a balance change, and reports only whether the
 * write worked. Both statements end in the same subquery, which picks the shift during the insert
 * itself, so no earlier read of it can go stale. No transaction is opened here: the caller must
 * hold one for the row to commit with the change it describes.
 */
#include "BooksWriter.h"

#include "db/LocalDatabase.h"

namespace velmo {
namespace {

// The shift current as the row is written, found by the statement itself (0 when there is none).
const QString kCurrentShift
    = QStringLiteral("coalesce((SELECT id FROM shift WHERE ended_at = 0 ORDER BY id DESC LIMIT 1), 0)");

} // namespace

BooksWriter::BooksWriter(LocalDatabase& db) : m_db(db) { }

Status BooksWriter::recordCharge(const ChargeItemData& item)
{
    // The ten placeholders take the values below in this order; the eleventh column, shift_id,
    // comes from the subquery.
    static const QString sql = QStringLiteral("INSERT INTO charge_item (charged_at, day, record_id, console, "
                                              "console_type, user, attendant, portion_seconds, "
                                              "amount, kind, shift_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ")
        + kCurrentShift + QStringLiteral(")");
    return Status::of(m_db.write(QString::fromLatin1(ChargeItemData::kTable), sql,
        {FieldTraits<DateTime>::toSql(item.chargedAt), item.day, item.recordId, item.console, item.consoleType,
            item.user, item.attendant, item.portionSeconds, item.amount, item.kind}));
}

Status BooksWriter::recordBalanceChange(const BalanceChangeData& change)
{
    // Eight bound values, then the subquery for shift_id.
    static const QString sql
        = QStringLiteral(
              "INSERT INTO balance_change (changed_at, customer_id, customer, attendant, kind, amount, balance_before, "
              "balance_after, shift_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ")
        + kCurrentShift + QStringLiteral(")");
    return Status::of(m_db.write(QString::fromLatin1(BalanceChangeData::kTable), sql,
        {FieldTraits<DateTime>::toSql(change.changedAt), change.customerId, change.customer, change.attendant,
            change.kind, change.amount, change.balanceBefore, change.balanceAfter}));
}

} // namespace velmo
