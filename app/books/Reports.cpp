#include "Reports.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/Sqlite.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmo::reports {
namespace {

constexpr int kRowsBetweenChecks = 4096;
const QString kGuest = QStringLiteral("Guest");

double toPesewa(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// The names met in one column, numbered in the order they are first met. A row's text is looked up
// by its bytes, so each distinct name is decoded once, not once a row.
class Names {
public:
    int of(sqlite3_stmt* row, int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        const std::string_view key(text ? text : "", size_t(sqlite3_column_bytes(row, column)));
        // Rows in time order often repeat the last name (the day, the attendant on shift).
        if (m_last >= 0 && key == m_lastKey)
            return m_last;
        auto found = m_numbers.find(key);
        if (found == m_numbers.end()) {
            found = m_numbers.emplace(std::string(key), int(m_names.size())).first;
            m_names.append(QString::fromUtf8(key.data(), qsizetype(key.size())));
        }
        m_last = found->second;
        m_lastKey = found->first;
        return m_last;
    }
    int count() const { return int(m_names.size()); }
    const QString& name(int number) const { return m_names.at(number); }
    // The numbers in the order of their names.
    QList<int> byName() const
    {
        QList<int> numbers(m_names.size());
        std::iota(numbers.begin(), numbers.end(), 0);
        std::sort(numbers.begin(), numbers.end(), [this](int a, int b) { return m_names.at(a) < m_names.at(b); });
        return numbers;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_numbers;
    QList<QString> m_names;
    int m_last = -1;
    std::string_view m_lastKey; // the map's own copy of the last name
};

// The local time's offset from UTC at an instant, asked of the system once per quarter hour of
// UTC: zones change their offset only at whole quarter hours.
class OffsetCache {
public:
    qint64 at(qint64 utcSeconds)
    {
        const qint64 quarter = (utcSeconds >= 0 ? utcSeconds : utcSeconds - 899) / 900;
        if (quarter != m_quarter) {
            m_quarter = quarter;
            m_offset = DateTime::fromSeconds(utcSeconds).utcOffsetSeconds();
        }
        return m_offset;
    }

private:
    qint64 m_quarter = std::numeric_limits<qint64>::min();
    qint64 m_offset = 0;
};

QList<PeriodReport::Share> largestFirst(const Names& names, const std::vector<double>& totals)
{
    QList<PeriodReport::Share> shares;
    shares.reserve(names.count());
    for (int i = 0; i < names.count(); ++i)
        if (size_t(i) < totals.size())
            shares.append({names.name(i), toPesewa(totals[size_t(i)])});
    std::sort(shares.begin(), shares.end(), [](const PeriodReport::Share& a, const PeriodReport::Share& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.label < b.label;
    });
    return shares;
}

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

    // Years of charges are read row by row: each name is decoded once, and the sums are kept by
    // the names' numbers, in the order the rows come, so every total adds up exactly as it would
    // by name.
    Names days;
    Names consoles;
    Names types;
    Names attendants;
    Names users;
    std::vector<double> perDay;
    std::vector<double> perConsole;
    std::vector<double> perType;
    std::vector<double> perAttendant;
    std::vector<double> userAmount;
    std::vector<int> userPlays;
    std::vector<std::array<qint64, 24>> occupied; // by console, the seconds sold in each hour of the day
    std::unordered_set<qint64> plays;
    std::unordered_set<quint64> userPlaysSeen; // (user number, record id)
    auto grow = [](auto& sums, int index) {
        if (size_t(index) >= sums.size())
            sums.resize(size_t(index) + 1);
    };
    OffsetCache offsets;
    int rows = 0;
    int rc;
    while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
        if (++rows % kRowsBetweenChecks == 0 && stop()) {
            st.reset();
            return interrupted();
        }
        sqlite3_stmt* row = st.handle();
        const qint64 chargedAt = sqlite3_column_int64(row, 0);
        const qint64 record = sqlite3_column_int64(row, 2);
        const qint64 portion = std::max<qint64>(0, sqlite3_column_int64(row, 7));
        const double amount = sqlite3_column_double(row, 8);
        const int day = days.of(row, 1);
        const int console = consoles.of(row, 3);
        const int type = types.of(row, 4);
        const int user = users.of(row, 5);
        const int attendant = attendants.of(row, 6);
        report.takings += amount;
        report.secondsSold += portion;
        plays.insert(record);
        grow(perDay, day);
        perDay[size_t(day)] += amount;
        grow(perConsole, console);
        perConsole[size_t(console)] += amount;
        grow(perType, type);
        perType[size_t(type)] += amount;
        grow(perAttendant, attendant);
        perAttendant[size_t(attendant)] += amount;
        if (users.name(user) != kGuest) {
            grow(userAmount, user);
            grow(userPlays, user);
            if (userPlaysSeen.insert((quint64(user) << 40) ^ quint64(record)).second)
                ++userPlays[size_t(user)];
            userAmount[size_t(user)] += amount;
        }
        // The portion was played in the time up to its charge: spread it over the hours of the day
        // it covered, in local time.
        grow(occupied, console);
        std::array<qint64, 24>& hours = occupied[size_t(console)];
        const qint64 end = chargedAt;
        qint64 at = end - portion;
        const qint64 offset = offsets.at(at);
        while (at < end) {
            const qint64 local = at + offset;
            const qint64 hourEnd = at + (3600 - ((local % 3600) + 3600) % 3600);
            const qint64 until = std::min(end, hourEnd);
            const int hour = int((((local / 3600) % 24) + 24) % 24);
            hours[size_t(hour)] += until - at;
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
    QHash<QString, double> itemisedOn;
    for (int day = 0; day < days.count(); ++day) { // first met, first shown: the rows come in time order
        report.perDay.append({days.name(day), toPesewa(perDay[size_t(day)])});
        itemisedOn.insert(days.name(day), perDay[size_t(day)]);
    }
    report.perConsole = largestFirst(consoles, perConsole);
    report.perConsoleType = largestFirst(types, perType);
    report.perAttendant = largestFirst(attendants, perAttendant);
    for (int console : consoles.byName()) {
        const std::array<qint64, 24>& hours = occupied[size_t(console)];
        for (int hour = 0; hour < 24; ++hour)
            if (hours[size_t(hour)] != 0)
                report.occupancy.append({consoles.name(console), hour, double(hours[size_t(hour)]) / 3600.0});
    }
    for (int user = 0; user < users.count(); ++user)
        if (size_t(user) < userPlays.size() && userPlays[size_t(user)] > 0)
            report.busiestCustomers.append(
                {users.name(user), userPlays[size_t(user)], toPesewa(userAmount[size_t(user)])});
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
        const double missing = toPesewa(entered.value(text) - itemisedOn.value(text));
        if (missing >= 0.01)
            report.unitemised.append({text, missing});
    }
    return report;
}

} // namespace velmo::reports
