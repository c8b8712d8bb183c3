/*
 * Reads a play's own total and its charge items within one savepoint, then sums the items so the
 * two can be compared. An unknown play is no failure: it comes back with recordFound false.
 */
#include "PlayCharges.h"

#include "db/RowForms.h"
#include "db/Sqlite.h"

#include <cmath>

namespace velmo {
namespace {

double toPesewa(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

} // namespace

double PlayCharges::unitemised() const
{
    // Rounded before the comparison, so floating-point noise is no gap. A total of 12.00 with
    // 10.50 itemised gives 1.50; 5.00 with 8.00 itemised gives -3.00, so 0.
    const double gap = toPesewa(recordCost - itemised);
    return gap >= 0.01 ? gap : 0.0;
}

Result<PlayCharges> PlayCharges::read(sql::Connection& connection, qint64 recordId)
{
    // One snapshot for both selects: a charge committed between them would show in one and not the
    // other. A savepoint, so that it nests in a transaction the caller may hold.
    if (Status s = connection.exec(QStringLiteral("SAVEPOINT play_charges;")); !s)
        return Result<PlayCharges>::failure(s.error());
    // Each return after the savepoint opens must pass through here, or the savepoint stays open on
    // the caller's connection.
    auto finish = [&](Result<PlayCharges> result) {
        (void)connection.exec(QStringLiteral("RELEASE play_charges;"));
        return result;
    };
    PlayCharges charges;
    charges.recordId = recordId;
    const auto cost = connection.query(QStringLiteral("SELECT time_cost FROM record WHERE id = ?"), {recordId});
    if (!cost)
        return finish(Result<PlayCharges>::failure(cost.error()));
    if (!cost->isEmpty()) {
        charges.recordFound = true;
        const sql::Value& value = cost->first().first();
        // SQLite can hand back a whole number or a real; for null or text the cost stays 0.
        if (const double* real = std::get_if<double>(&value))
            charges.recordCost = *real;
        else if (const qint64* whole = std::get_if<qint64>(&value))
            charges.recordCost = double(*whole);
    }
    const auto statement
        = connection.prepare(QStringLiteral("SELECT ") + columnNames<ChargeItemData>().join(QStringLiteral(", "))
            + QStringLiteral(" FROM charge_item WHERE record_id = ? ORDER BY charged_at, id"));
    if (!statement)
        return finish(Result<PlayCharges>::failure(statement.error()));
    sql::Statement st = *statement;
    st.bind(1, recordId);
    double sum = 0.0;
    int rc;
    while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
        // A row that cannot be read is left out of both the list and the sum, so the two agree.
        if (std::optional<ChargeItemData> item = readRow<ChargeItemData>(st)) {
            sum += item->amount;
            charges.items.append(std::move(*item));
        }
    }
    if (rc != 101 /* SQLITE_DONE */) {
        // Copied before later calls on the connection can replace the message.
        const QString error = connection.lastError();
        st.reset();
        return finish(Result<PlayCharges>::failure(error));
    }
    st.reset();
    charges.itemised = toPesewa(sum);
    return finish(charges);
}

} // namespace velmo
