#include "SalesLedger.h"

#include "Pricing.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {

QString SalesLedger::dayText(DateTime when) { return formatDate(when, DateFormat::YearMonthDayLong); }

Status SalesLedger::add(double amount, DateTime when)
{
    const QString day = dayText(when);
    return m_db.transaction([&]() -> Status {
        auto rows = m_db.get<FinancialData>(Query::filter(QStringLiteral("date = ?"), {day}).orderedBy(QStringLiteral("id")).limitedTo(1));
        if (!rows)
            return Status::of(rows);
        if (rows->isEmpty()) {
            FinancialCompanion entry;
            entry.money = decimalText(amount);
            entry.date = day;
            return Status::of(m_db.insert(entry));
        }
        const FinancialData& first = rows->first();
        const std::optional<double> total = parseDecimal(first.money);
        if (!total)
            return Status::failure(Pricing::invalidDouble());
        FinancialCompanion change;
        change.money = decimalText(*total + amount);
        return Status::of(m_db.update(change, QStringLiteral("id = ?"), {first.id}));
    });
}

} // namespace velmo
