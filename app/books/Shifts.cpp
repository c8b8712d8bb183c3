/*
 * Keeps the desk's shifts in the local database and adds up what a shift took. A shift's state
 * lives in its row: `ended_at` and `closed_at` hold 0 until it is ended and closed, and the
 * queries test for that 0. Opening and closing each write inside one transaction, with the
 * condition in the UPDATE itself. A report is not stored but summed afresh from the charge items
 * and balance changes that carry the shift's id.
 */
#include "Shifts.h"

#include "BalanceChangeData.h"
#include "ChargeItemData.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

const QString kTable = QString::fromLatin1(ShiftData::kTable);

// The sum of one kind of balance change.
struct KindTotal {
    QString kind;
    double total = 0.0;
    static constexpr const char* kTable = "balance_change";
    static constexpr const char* kTypeName = "KindTotal";
    static constexpr auto kFields
        = std::make_tuple(field("kind", "kind", &KindTotal::kind), field("total", "total", &KindTotal::total));
};

double toPesewa(double amount)
{
    // Sums of binary fractions drift: 0.1 + 0.2 gives slightly more than 0.3, which becomes 30
    // pesewas here and then 0.3.
    return std::round(amount * 100.0) / 100.0;
}

// The start of the local hour `when` falls in.
DateTime hourStart(DateTime when)
{
    // Cuts off the minutes in local time, so 14:35 gives 14:00. Flooring the epoch seconds instead
    // would be wrong where the zone is offset by half an hour.
    const LocalFields f = when.local();
    return DateTime::fromLocal(f.year, f.month, f.day, f.hour);
}

} // namespace

Shifts::Shifts(LocalDatabase& db, const Clock& clock) : m_db(db), m_clock(clock) { }

std::optional<double> Shifts::parseAmount(const QString& text)
{
    // "12", "12.", "12.5" and ".5" match; "-5", "1,000", "12.345" and a lone "." do not.
    static const QRegularExpression amount(QStringLiteral("^(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (!amount.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = trimmed.toDouble();
    // Far beyond any drawer, and where a double stops holding every pesewa.
    if (!std::isfinite(value) || value > 1e12)
        return std::nullopt;
    return value;
}

Result<std::optional<ShiftData>> Shifts::current()
{
    // Should several rows be unended, the highest id wins. Finding none is a success without a
    // value, not a failure.
    const auto rows = m_db.get<ShiftData>(
        Query::filter(QStringLiteral("ended_at = 0")).orderedBy(QStringLiteral("id"), true).limitedTo(1));
    if (!rows)
        return Result<std::optional<ShiftData>>::failure(rows.error());
    if (rows->isEmpty())
        return std::optional<ShiftData>();
    return std::optional<ShiftData>(rows->first());
}

Result<qint64> Shifts::open(qint64 attendantId, const QString& attendant, const QString& openingFloatText)
{
    const std::optional<double> openingFloat = parseAmount(openingFloatText);
    if (!openingFloat)
        return Result<qint64>::failure(QStringLiteral("The opening float must be an amount, like 50 or 12.50"));
    // One reading of the clock ends the old shift and starts the new one, so no gap or overlap
    // lies between them.
    const qint64 now = m_clock.now().secondsSinceEpoch();
    Result<qint64> opened = qint64(0);
    // Both writes share a transaction: a failed insert must not leave the desk with its old shift
    // ended and no new one.
    const Status done = m_db.transaction([&]() -> Status {
        // Matching no row is fine here: the desk then had no current shift to end.
        if (auto ended = m_db.write(kTable, QStringLiteral("UPDATE shift SET ended_at = ? WHERE ended_at = 0"), {now});
            !ended)
            return Status::of(ended);
        const auto inserted = m_db.write(kTable,
            QStringLiteral("INSERT INTO shift (attendant_id, attendant, opened_at, opening_float) VALUES (?, ?, ?, ?)"),
            {attendantId, attendant, now, *openingFloat});
        if (!inserted)
            return Status::of(inserted);
        // SQLite keeps this id per connection and the next insert replaces it, so it is read
        // straight after the insert, before the transaction ends.
        const auto id = m_db.connection()->query(QStringLiteral("SELECT last_insert_rowid()"));
        if (!id)
            return Status::failure(id.error());
        opened = std::get<qint64>(id->first().first());
        return {};
    });
    if (!done)
        return Result<qint64>::failure(done.error());
    return opened;
}

Status Shifts::close(qint64 shiftId, const QString& countedCashText)
{
    const std::optional<double> counted = parseAmount(countedCashText);
    // parseAmount reads empty text as 0, so a blank count is refused separately; a typed "0" is
    // accepted.
    if (!counted || countedCashText.trimmed().isEmpty())
        return Status::failure(QStringLiteral("The counted cash must be an amount, like 250 or 12.50"));
    const qint64 now = m_clock.now().secondsSinceEpoch();
    return m_db.transaction([&]() -> Status {
        // An end already set is kept: a shift ended at 18:00 and counted at 18:20 keeps 18:00 as
        // its end. The test on `closed_at` makes a second close match no row, so the first count
        // stands.
        const auto changed = m_db.write(kTable,
            QStringLiteral(
                "UPDATE shift SET ended_at = CASE WHEN ended_at = 0 THEN ? ELSE ended_at END, closed_at = ?, "
                "counted_cash = ? WHERE id = ? AND closed_at = 0"),
            {now, now, *counted, shiftId});
        if (!changed)
            return Status::of(changed);
        if (*changed == 0)
            return Status::failure(QStringLiteral("This shift was closed already"));
        return {};
    });
}

Result<QList<ShiftData>> Shifts::list()
{
    return m_db.get<ShiftData>(
        Query::all().orderedBy(QStringLiteral("opened_at"), true).orderedBy(QStringLiteral("id"), true));
}

Result<ShiftReport> Shifts::report(qint64 shiftId)
{
    const auto shift = m_db.getSingle<ShiftData>(Query::filter(QStringLiteral("id = ?"), {shiftId}));
    if (!shift)
        return Result<ShiftReport>::failure(shift.error());
    ShiftReport report;
    report.shift = *shift;
    report.until = shift->current() ? m_clock.now() : shift->endedAt;
    // The hour grouping below depends on this time order.
    const auto charges = m_db.get<ChargeItemData>(Query::filter(QStringLiteral("shift_id = ?"), {shiftId})
                                                      .orderedBy(QStringLiteral("charged_at"))
                                                      .orderedBy(QStringLiteral("id")));
    if (!charges)
        return Result<ShiftReport>::failure(charges.error());
    QHash<QString, double> byConsole;
    QSet<qint64> plays;
    for (const ChargeItemData& charge : *charges) {
        report.takings += charge.amount;
        report.secondsSold += charge.portionSeconds;
        // Several charges can belong to one play, so records are counted once: record ids 7, 7 and
        // 9 make two plays.
        plays.insert(charge.recordId);
        byConsole[charge.console] += charge.amount;
        const DateTime hour = hourStart(charge.chargedAt);
        // Comparing with the last entry is enough because the charges come in time order: 14:05,
        // 14:50 and 16:10 give entries for 14:00 and 16:00. The start is compared, not the label,
        // so 14:00 on two different days stays apart.
        if (report.byHour.isEmpty() || report.byHour.last().start != hour)
            report.byHour.append({formatDate(hour, DateFormat::Clock24).left(5), hour, 0.0});
        report.byHour.last().amount += charge.amount;
    }
    report.takings = toPesewa(report.takings);
    report.playsSold = int(plays.size());
    for (auto it = byConsole.cbegin(); it != byConsole.cend(); ++it)
        report.byConsole.append({it.key(), DateTime(), toPesewa(it.value())});
    // QHash has no fixed order; the label breaks ties, so equal amounts come out the same way each
    // time.
    std::sort(
        report.byConsole.begin(), report.byConsole.end(), [](const ShiftReport::Share& a, const ShiftReport::Share& b) {
            return a.amount != b.amount ? a.amount > b.amount : a.label < b.label;
        });
    for (ShiftReport::Share& hour : report.byHour)
        hour.amount = toPesewa(hour.amount);

    // SQLite's total() yields a floating-point sum even over whole numbers. A kind without changes
    // gives no row, and its amount in the report stays 0.
    const auto totals = m_db.selectRows<KindTotal>(
        QStringLiteral("SELECT kind, total(amount) FROM balance_change WHERE shift_id = ? GROUP BY kind"), {shiftId});
    if (!totals)
        return Result<ShiftReport>::failure(totals.error());
    for (const KindTotal& total : *totals) {
        if (total.kind == QLatin1String("Pay"))
            report.payments = toPesewa(total.total);
        else if (total.kind == QLatin1String("Borrow"))
            report.credit = toPesewa(total.total);
    }
    return report;
}

} // namespace velmo
