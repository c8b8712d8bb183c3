#include "SalesLedger.h"

#include "Pricing.h"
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

SalesLedger::SalesLedger(LocalDatabase& db)
    : m_db(db),
      m_readDaySql(db.selectSql(QString::fromLatin1(DayTotal::kTable), columnNames<DayTotal>(),
                                Query::filter(QStringLiteral("date = ?")).orderedBy(QStringLiteral("id")).limitedTo(1))),
      m_writeDaySql(QStringLiteral("UPDATE financial SET money = ? WHERE id = ?"))
{
}

QString SalesLedger::dayText(DateTime when) { return formatDate(when, DateFormat::YearMonthDayLong); }

Status SalesLedger::add(double amount, DateTime when)
{
    const QString day = dayText(when);
    return m_db.transaction([&]() -> Status {
        auto rows = m_db.selectRows<DayTotal>(m_readDaySql, {day});
        if (!rows)
            return Status::of(rows);
        if (rows->isEmpty()) {
            FinancialCompanion entry;
            entry.money = decimalText(amount);
            entry.date = day;
            return Status::of(m_db.insert(entry));
        }
        const DayTotal& first = rows->first();
        const std::optional<double> total = parseDecimal(first.money);
        if (!total)
            return Status::failure(Pricing::invalidDouble());
        return Status::of(m_db.write(QString::fromLatin1(DayTotal::kTable), m_writeDaySql,
                                     {decimalText(*total + amount), first.id}));
    });
}

} // namespace velmo
