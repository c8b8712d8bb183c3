#include "Reports.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/Sqlite.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace velmo::reports {
namespace {

constexpr int kRowsBetweenChecks = 4096;
const QString kGuest = QStringLiteral("Guest");

double toPesewa(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QList<PeriodReport::Share> largestFirst(const QHash<QString, double>& totals)
{
    QList<PeriodReport::Share> shares;
    shares.reserve(totals.size());
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        shares.append({it.key(), toPesewa(it.value())});
    std::sort(shares.begin(), shares.end(), [](const PeriodReport::Share& a, const PeriodReport::Share& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.label < b.label;
    });
    return shares;
}

struct CustomerTally {
    QSet<qint64> plays;
    double amount = 0.0;
};

Result<PeriodReport> interrupted()
{
    return Result<PeriodReport>::failure(QStringLiteral("interrupted"));
}

} // namespace

std::pair<DateTime, DateTime> periodOf(QDate first, QDate last)
{
    const QDate after = last.addDays(1);
    return {DateTime::fromLocal(first.year(), first.month(), first.day()),
        DateTime::fromLocal(after.year(), after.month(), after.day())};
}

Result<PeriodReport> compute(sql::Connection& connection, QDate first, QDate last, const std::atomic<bool>* cancelled)
{
    auto stop = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    PeriodReport report;
    std::tie(report.from, report.until) = periodOf(first, last);
    const QList<sql::Value> window = {report.from.secondsSinceEpoch(), report.until.secondsSinceEpoch()};

    auto charges = connection.prepare(QStringLiteral(
        "SELECT charged_at, day, record_id, console, console_type, user, attendant, portion_seconds, amount "
        "FROM charge_item WHERE charged_at >= ? AND charged_at < ? ORDER BY charged_at, id"));
    if (!charges)
        return Result<PeriodReport>::failure(charges.error());
    sql::Statement st = *charges;
    st.bindAll(window);

    QList<QString> dayOrder;
    QHash<QString, double> perDay;
    QHash<QString, double> perConsole;
    QHash<QString, double> perType;
    QHash<QString, double> perAttendant;
    QHash<QString, CustomerTally> customers;
    QMap<std::pair<QString, int>, qint64> occupied; // (console, hour of day) -> seconds
    QSet<qint64> plays;
    int rows = 0;
    int rc;
    while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
        if (++rows % kRowsBetweenChecks == 0 && stop()) {
            st.reset();
            return interrupted();
        }
        const qint64 chargedAt = st.columnInt(0);
        const QString day = st.columnText(1);
        const qint64 record = st.columnInt(2);
        const QString console = st.columnText(3);
        const qint64 portion = std::max<qint64>(0, st.columnInt(7));
        const double amount = st.columnDouble(8);
        report.takings += amount;
        report.secondsSold += portion;
        plays.insert(record);
        if (!perDay.contains(day))
            dayOrder.append(day);
        perDay[day] += amount;
        perConsole[console] += amount;
        perType[st.columnText(4)] += amount;
        perAttendant[st.columnText(6)] += amount;
        const QString user = st.columnText(5);
        if (user != kGuest) {
            CustomerTally& tally = customers[user];
            tally.plays.insert(record);
            tally.amount += amount;
        }
        // The portion was played in the time up to its charge: spread it over the hours of the day
        // it covered, in local time.
        const qint64 end = chargedAt;
        qint64 at = end - portion;
        const qint64 offset = DateTime::fromSeconds(at).utcOffsetSeconds();
        while (at < end) {
            const qint64 local = at + offset;
            const qint64 hourEnd = at + (3600 - ((local % 3600) + 3600) % 3600);
            const qint64 until = std::min(end, hourEnd);
            const int hour = int((((local / 3600) % 24) + 24) % 24);
            occupied[{console, hour}] += until - at;
            at = until;
        }
    }
    if (rc != 101 /* SQLITE_DONE */) {
        const QString error = connection.lastError();
        st.reset();
        return stop() ? interrupted() : Result<PeriodReport>::failure(error);
    }
    st.reset();
    report.takings = toPesewa(report.takings);
    report.plays = int(plays.size());
    for (const QString& day : std::as_const(dayOrder))
        report.perDay.append({day, toPesewa(perDay.value(day))});
    report.perConsole = largestFirst(perConsole);
    report.perConsoleType = largestFirst(perType);
    report.perAttendant = largestFirst(perAttendant);
    for (auto it = occupied.cbegin(); it != occupied.cend(); ++it)
        report.occupancy.append({it.key().first, it.key().second, double(it.value()) / 3600.0});
    for (auto it = customers.cbegin(); it != customers.cend(); ++it)
        report.busiestCustomers.append({it.key(), int(it->plays.size()), toPesewa(it->amount)});
    std::sort(report.busiestCustomers.begin(), report.busiestCustomers.end(),
        [](const PeriodReport::Customer& a, const PeriodReport::Customer& b) {
            if (a.plays != b.plays)
                return a.plays > b.plays;
            return a.amount != b.amount ? a.amount > b.amount : a.name < b.name;
        });
    if (report.busiestCustomers.size() > kBusiestCustomers)
        report.busiestCustomers.resize(kBusiestCustomers);
    if (stop())
        return interrupted();

    const auto balances = connection.query(
        QStringLiteral(
            "SELECT kind, total(amount) FROM balance_change WHERE changed_at >= ? AND changed_at < ? GROUP BY kind"),
        window);
    if (!balances)
        return Result<PeriodReport>::failure(balances.error());
    for (const sql::Row& row : *balances) {
        const QString kind = std::get<QString>(row.at(0));
        const double total = toPesewa(std::get<double>(row.at(1)));
        if (kind == QLatin1String("Pay"))
            report.payments = total;
        else if (kind == QLatin1String("Borrow"))
            report.credit = total;
    }

    // The days' sales entries (one short row per day) against what was itemised on each.
    const auto entries = connection.query(QStringLiteral("SELECT date, money FROM financial"));
    if (!entries)
        return Result<PeriodReport>::failure(entries.error());
    QHash<QString, double> entered;
    for (const sql::Row& row : *entries) {
        if (const std::optional<double> money = parseDecimal(sql::valueText(row.at(1))))
            entered[sql::valueText(row.at(0))] += *money;
    }
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString text
            = formatDate(DateTime::fromLocal(day.year(), day.month(), day.day()), DateFormat::YearMonthDayLong);
        const double missing = toPesewa(entered.value(text) - perDay.value(text));
        if (missing >= 0.01)
            report.unitemised.append({text, missing});
    }
    return report;
}

} // namespace velmo::reports
