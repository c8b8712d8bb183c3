/*
 * Adds a batch of charges to the single text total its day has in `financial`, then writes each
 * charge to the books under the same day text. The day text is the key that ties the two together:
 * it finds or creates the total's row and is stamped on each item. The total goes first, so a
 * total that cannot be read or written stops the batch before an item is recorded.
 */
#include "SalesLedger.h"

#include "Pricing.h"
#include "books/BooksWriter.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {
namespace {

// What adding to a day's entry reads of it.
struct DayTotal {
    qint64 id = 0;
    QString money;
    static constexpr const char* kTable = "financial";
    static constexpr const char* kTypeName = "DayTotal";
    static constexpr auto kFields =
        std::make_tuple(field("id", "id", &DayTotal::id), field("money", "money", &DayTotal::money));
};

} // namespace

// The date stays a placeholder bound on each call. Should several rows carry one date, the order
// by id with a limit of one picks the lowest id, and the update then goes to that same row by its
// id.
SalesLedger::SalesLedger(LocalDatabase& db)
    : m_db(db),
      m_readDaySql(db.selectSql(QString::fromLatin1(DayTotal::kTable), columnNames<DayTotal>(),
                                Query::filter(QStringLiteral("date = ?")).orderedBy(QStringLiteral("id")).limitedTo(1))),
      m_writeDaySql(QStringLiteral("UPDATE financial SET money = ? WHERE id = ?"))
{
}

QString SalesLedger::dayText(DateTime when) { return formatDate(when, DateFormat::YearMonthDayLong); }

Status SalesLedger::add(QList<ChargeItemData> items, DateTime when, bool* entryWritten)
{
    // Cleared ahead of the early returns, so the caller never reads a leftover true from an
    // earlier call.
    if (entryWritten)
        *entryWritten = false;
    // Besides saving the work, this keeps addToDay's precondition: it takes the first amount of
    // the list, which must exist.
    if (items.isEmpty())
        return {};
    const QString day = dayText(when);
    QList<double> amounts;
    amounts.reserve(items.size());
    for (const ChargeItemData& item : std::as_const(items))
        amounts << item.amount;
    if (Status entered = addToDay(amounts, day); !entered)
        return entered;
    if (entryWritten)
        *entryWritten = true;
    BooksWriter books(m_db);
    for (ChargeItemData& item : items) {
        item.chargedAt = when;
        item.day = day;
        if (Status itemised = books.recordCharge(item); !itemised)
            return itemised;
    }
    return {};
}

Status SalesLedger::addToDay(const QList<double>& amounts, const QString& day)
{
    auto rows = m_db.selectRows<DayTotal>(m_readDaySql, {day});
    if (!rows)
        return Status::of(rows);
    // Added one by one, as separate charges would: the stored text reads back as the same double.
    const auto sum = [&amounts](double total, qsizetype from) {
        // `from` is the first amount not yet in `total`. With amounts 2 and 3, a new day starts at
        // 2 from index 1 and gives 5; a day stored as "10.5" starts at 10.5 from index 0 and gives
        // 15.5.
        for (qsizetype i = from; i < amounts.size(); ++i)
            total += amounts.at(i);
        return total;
    };
    if (rows->isEmpty()) {
        FinancialCompanion entry;
        entry.money = decimalText(sum(amounts.first(), 1));
        entry.date = day;
        return Status::of(m_db.insert(entry));
    }
    const DayTotal& first = rows->first();
    // Parsed before anything is written, so a stored text that is not a number is left as it was.
    const std::optional<double> total = parseDecimal(first.money);
    if (!total)
        return Status::failure(Pricing::invalidDouble());
    return Status::of(
        m_db.write(QString::fromLatin1(DayTotal::kTable), m_writeDaySql, {decimalText(sum(*total, 0)), first.id}));
}

} // namespace velmo
