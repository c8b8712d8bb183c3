#include "Reports.h"

#include "ReportTally.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/Schema.h"
#include "db/Sqlite.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmo::reports {
namespace {

constexpr int kRowsBetweenChecks = 4096;
const QString kGuest = QStringLiteral("Guest");

double toPesewa(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// Money is summed in whole millionths of a cedi: a sum of whole numbers is the same in any order,
// so sums of days and months add up to the sum of their charges exactly.
constexpr double kUnitsPerCedi = 1e6;
constexpr double kLargestAmount = 1e12; // beyond any real charge: a damaged row is held there

qint64 unitsOf(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    return std::llround(std::clamp(amount, -kLargestAmount, kLargestAmount) * kUnitsPerCedi);
}

double cedisOf(qint64 units)
{
    return double(units) / kUnitsPerCedi;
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

Result<PeriodReport> interrupted()
{
    return Result<PeriodReport>::failure(QStringLiteral("interrupted"));
}

// One stretch of a period: the whole local days `first` to `last`, as the instants [from, until).
struct Span {
    QDate first;
    QDate last;
    qint64 from = 0;
    qint64 until = 0;
    bool kept = false; // whole past days (one, or a calendar month), whose sums are stored
};

using SpanKey = std::pair<qint64, qint64>;

SpanKey keyOf(const Span& span)
{
    return {span.from, span.until};
}

// The period in stretches: each whole calendar month before today, each other day before today,
// and from today on, one stretch read live (today's books still grow).
QList<Span> plan(QDate first, QDate last, QDate today)
{
    QList<Span> spans;
    auto add = [&](QDate a, QDate b, bool kept) {
        const auto [from, until] = periodOf(a, b);
        const qint64 f = from.secondsSinceEpoch();
        const qint64 u = until.secondsSinceEpoch();
        spans.append({a, b, f, u, kept && u > f && u - f <= schema::kLongestReportPartSeconds});
    };
    for (QDate day = first; day.isValid() && day <= last;) {
        if (day >= today) {
            add(day, last, false);
            break;
        }
        const QDate monthEnd(day.year(), day.month(), day.daysInMonth());
        if (day.day() == 1 && monthEnd <= last && monthEnd < today) {
            add(day, monthEnd, true);
            day = monthEnd.addDays(1);
        } else {
            add(day, day, true);
            day = day.addDays(1);
        }
    }
    return spans;
}

// Sums by the numbers of names, with which names were met at all.
struct NamedSums {
    std::vector<qint64> amount;
    std::vector<char> met;
    void add(int index, qint64 units)
    {
        if (size_t(index) >= amount.size()) {
            amount.resize(size_t(index) + 1);
            met.resize(size_t(index) + 1);
        }
        amount[size_t(index)] += units;
        met[size_t(index)] = 1;
    }
    QHash<QString, qint64> byName(const Names& names) const
    {
        QHash<QString, qint64> sums;
        for (size_t i = 0; i < amount.size(); ++i)
            if (met[i])
                sums.insert(names.name(int(i)), amount[i]);
        return sums;
    }
};

// A play charged in a stretch: how often there, and to which named customers (their numbers).
struct PlayHere {
    int charges = 0;
    std::vector<int> customers;
};

// One stretch's sums while its rows are read, kept by the names' numbers.
struct StretchSums {
    qint64 takings = 0;
    qint64 seconds = 0;
    qint64 payments = 0;
    qint64 credit = 0;
    NamedSums perDay;
    std::vector<std::pair<qint64, qint64>> dayFirst; // by day: the first row's instant and id
    NamedSums perConsole;
    NamedSums perType;
    NamedSums perAttendant;
    std::vector<qint64> customerAmount;
    std::vector<int> customerPlays;
    std::vector<std::array<qint64, 24>> occupied; // by console, the seconds sold in each hour of the day
    std::unordered_map<qint64, PlayHere> plays;
    std::vector<qint64> shared; // the plays with charges outside the stretch
};

template <typename T> void grow(std::vector<T>& sums, int index)
{
    if (size_t(index) >= sums.size())
        sums.resize(size_t(index) + 1);
}

// Reads the books of stretches (in time order; neighbours in one pass) into their sums.
class StretchReader {
public:
    StretchReader(sql::Connection& connection, const std::atomic<bool>* cancelled)
        : m_connection(connection), m_cancelled(cancelled)
    {
    }

    bool stopped() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    Status read(const QList<Span>& spans)
    {
        m_spans = spans;
        m_sums.assign(size_t(spans.size()), StretchSums());
        for (int begin = 0; begin < spans.size();) {
            int end = begin + 1;
            while (end < spans.size() && spans.at(end).from == spans.at(end - 1).until)
                ++end;
            if (Status s = readCharges(begin, end); !s)
                return s;
            if (Status s = readBalances(begin, end); !s)
                return s;
            begin = end;
        }
        return {};
    }

    // Finds, for every stretch read, its plays that have charges outside it: a play's charges
    // anywhere are counted on the plays' index, for runs of neighbouring play ids at once.
    Status findShared()
    {
        std::vector<qint64> ids;
        for (const StretchSums& s : m_sums)
            for (const auto& [record, here] : s.plays)
                ids.push_back(record);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        auto counts = m_connection.prepare(
            QStringLiteral("SELECT record_id, count(*) FROM charge_item WHERE record_id >= ? AND record_id <= ? "
                           "GROUP BY record_id"));
        if (!counts)
            return Status::failure(counts.error());
        sql::Statement st = *counts;
        std::unordered_map<qint64, qint64> everywhere;
        everywhere.reserve(ids.size());
        constexpr qint64 kLargestGap = 256;
        for (size_t begin = 0; begin < ids.size();) {
            size_t end = begin + 1;
            while (end < ids.size() && ids[end] - ids[end - 1] <= kLargestGap)
                ++end;
            if (stopped())
                return Status::failure(QStringLiteral("interrupted"));
            st.bindAll({ids[begin], ids[end - 1]});
            int rc;
            while ((rc = st.step()) == 100 /* SQLITE_ROW */)
                everywhere[sqlite3_column_int64(st.handle(), 0)] = sqlite3_column_int64(st.handle(), 1);
            if (rc != 101 /* SQLITE_DONE */) {
                const QString error = m_connection.lastError();
                st.reset();
                return Status::failure(stopped() ? QStringLiteral("interrupted") : error);
            }
            st.reset();
            begin = end;
        }
        for (StretchSums& s : m_sums)
            for (const auto& [record, here] : s.plays)
                if (everywhere[record] > here.charges)
                    s.shared.push_back(record);
        return {};
    }

    ReportTally tally(int index) const
    {
        const StretchSums& s = m_sums[size_t(index)];
        ReportTally t;
        t.takings = s.takings;
        t.secondsSold = s.seconds;
        t.payments = s.payments;
        t.credit = s.credit;
        t.plays = int(s.plays.size());
        for (size_t day = 0; day < s.perDay.amount.size(); ++day)
            if (s.perDay.met[day])
                t.days.insert(
                    m_days.name(int(day)), {s.perDay.amount[day], s.dayFirst[day].first, s.dayFirst[day].second});
        t.consoles = s.perConsole.byName(m_consoles);
        t.consoleTypes = s.perType.byName(m_types);
        t.attendants = s.perAttendant.byName(m_attendants);
        for (size_t console = 0; console < s.perConsole.met.size(); ++console)
            if (s.perConsole.met[console])
                t.occupancy.insert(m_consoles.name(int(console)), s.occupied[console]);
        for (size_t user = 0; user < s.customerPlays.size(); ++user)
            if (s.customerPlays[user] > 0)
                t.customers.insert(m_users.name(int(user)), {s.customerPlays[user], s.customerAmount[user]});
        for (qint64 record : s.shared) {
            ReportTally::Shared shared {record, {}};
            for (int user : s.plays.at(record).customers)
                shared.customers << m_users.name(user);
            t.shared.append(shared);
        }
        return t;
    }

private:
    Status readCharges(int begin, int end)
    {
        auto charges = m_connection.prepare(
            QStringLiteral("SELECT charged_at, day, record_id, console, console_type, user, attendant, "
                           "portion_seconds, amount, id FROM charge_item WHERE charged_at >= ? AND charged_at < ? "
                           "ORDER BY charged_at, id"));
        if (!charges)
            return Status::failure(charges.error());
        sql::Statement st = *charges;
        st.bindAll({m_spans.at(begin).from, m_spans.at(end - 1).until});
        int stretch = begin;
        int rc;
        while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
            if (++m_rows % kRowsBetweenChecks == 0 && stopped()) {
                st.reset();
                return Status::failure(QStringLiteral("interrupted"));
            }
            sqlite3_stmt* row = st.handle();
            const qint64 chargedAt = sqlite3_column_int64(row, 0);
            while (stretch + 1 < end && chargedAt >= m_spans.at(stretch).until)
                ++stretch;
            StretchSums& s = m_sums[size_t(stretch)];
            const qint64 record = sqlite3_column_int64(row, 2);
            const qint64 portion = std::max<qint64>(0, sqlite3_column_int64(row, 7));
            const qint64 units = unitsOf(sqlite3_column_double(row, 8));
            const int day = m_days.of(row, 1);
            const int console = m_consoles.of(row, 3);
            const int type = m_types.of(row, 4);
            const int user = m_users.of(row, 5);
            const int attendant = m_attendants.of(row, 6);
            s.takings += units;
            s.seconds += portion;
            if (size_t(day) >= s.perDay.met.size() || !s.perDay.met[size_t(day)]) {
                grow(s.dayFirst, day);
                s.dayFirst[size_t(day)] = {chargedAt, sqlite3_column_int64(row, 9)};
            }
            s.perDay.add(day, units);
            s.perConsole.add(console, units);
            s.perType.add(type, units);
            s.perAttendant.add(attendant, units);
            PlayHere& here = s.plays[record];
            ++here.charges;
            if (m_users.name(user) != kGuest) {
                grow(s.customerAmount, user);
                grow(s.customerPlays, user);
                if (std::find(here.customers.begin(), here.customers.end(), user) == here.customers.end()) {
                    here.customers.push_back(user);
                    ++s.customerPlays[size_t(user)];
                }
                s.customerAmount[size_t(user)] += units;
            }
            // The portion was played in the time up to its charge: spread it over the hours of the
            // day it covered, in local time.
            grow(s.occupied, console);
            std::array<qint64, 24>& hours = s.occupied[size_t(console)];
            const qint64 finish = chargedAt;
            qint64 at = finish - portion;
            const qint64 offset = m_offsets.at(at);
            while (at < finish) {
                const qint64 local = at + offset;
                const qint64 hourEnd = at + (3600 - ((local % 3600) + 3600) % 3600);
                const qint64 until = std::min(finish, hourEnd);
                const int hour = int((((local / 3600) % 24) + 24) % 24);
                hours[size_t(hour)] += until - at;
                at = until;
            }
        }
        if (rc != 101 /* SQLITE_DONE */) {
            const QString error = m_connection.lastError();
            st.reset();
            return Status::failure(stopped() ? QStringLiteral("interrupted") : error);
        }
        st.reset();
        return stopped() ? Status::failure(QStringLiteral("interrupted")) : Status();
    }

    Status readBalances(int begin, int end)
    {
        auto balances = m_connection.prepare(
            QStringLiteral("SELECT changed_at, kind, amount FROM balance_change WHERE changed_at >= ? AND "
                           "changed_at < ? ORDER BY changed_at"));
        if (!balances)
            return Status::failure(balances.error());
        sql::Statement st = *balances;
        st.bindAll({m_spans.at(begin).from, m_spans.at(end - 1).until});
        int stretch = begin;
        int rc;
        while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
            sqlite3_stmt* row = st.handle();
            const qint64 changedAt = sqlite3_column_int64(row, 0);
            while (stretch + 1 < end && changedAt >= m_spans.at(stretch).until)
                ++stretch;
            const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
            const std::string_view text(kind ? kind : "", size_t(sqlite3_column_bytes(row, 1)));
            StretchSums& s = m_sums[size_t(stretch)];
            if (text == "Pay")
                s.payments += unitsOf(sqlite3_column_double(row, 2));
            else if (text == "Borrow")
                s.credit += unitsOf(sqlite3_column_double(row, 2));
        }
        if (rc != 101 /* SQLITE_DONE */) {
            const QString error = m_connection.lastError();
            st.reset();
            return Status::failure(stopped() ? QStringLiteral("interrupted") : error);
        }
        st.reset();
        return {};
    }

    sql::Connection& m_connection;
    const std::atomic<bool>* m_cancelled;
    QList<Span> m_spans;
    std::vector<StretchSums> m_sums;
    Names m_days;
    Names m_consoles;
    Names m_types;
    Names m_attendants;
    Names m_users;
    OffsetCache m_offsets;
    int m_rows = 0;
};

QList<PeriodReport::Share> largestFirst(const QHash<QString, qint64>& totals)
{
    QList<PeriodReport::Share> shares;
    shares.reserve(totals.size());
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        shares.append({it.key(), toPesewa(cedisOf(it.value()))});
    std::sort(shares.begin(), shares.end(), [](const PeriodReport::Share& a, const PeriodReport::Share& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.label < b.label;
    });
    return shares;
}

// The report of the stretches' tallies, with the days' sales entries (date text to the sum of
// their money) for the days whose entry holds more than was itemised.
void addUp(PeriodReport& report, const QList<const ReportTally*>& tallies, const QHash<QString, double>& entered,
    QDate first, QDate last)
{
    qint64 takings = 0;
    qint64 payments = 0;
    qint64 credit = 0;
    qint64 plays = 0;
    QSet<qint64> sharedPlays;
    QHash<QString, QSet<qint64>> sharedByCustomer;
    QHash<QString, ReportTally::Day> days;
    QHash<QString, qint64> consoles;
    QHash<QString, qint64> types;
    QHash<QString, qint64> attendants;
    QHash<QString, std::array<qint64, 24>> occupancy;
    QHash<QString, ReportTally::Customer> customers;
    auto addAll = [](QHash<QString, qint64>& into, const QHash<QString, qint64>& from) {
        for (auto it = from.cbegin(); it != from.cend(); ++it)
            into[it.key()] += it.value();
    };
    for (const ReportTally* t : tallies) {
        takings += t->takings;
        report.secondsSold += t->secondsSold;
        payments += t->payments;
        credit += t->credit;
        // Plays charged in other stretches too are counted once, below.
        plays += t->plays - t->shared.size();
        for (const ReportTally::Shared& shared : t->shared) {
            sharedPlays.insert(shared.record);
            for (const QString& customer : shared.customers) {
                sharedByCustomer[customer].insert(shared.record);
                --customers[customer].plays;
            }
        }
        for (auto it = t->days.cbegin(); it != t->days.cend(); ++it) {
            const auto found = days.find(it.key());
            if (found == days.end()) {
                days.insert(it.key(), *it);
                continue;
            }
            found->amount += it->amount;
            if (std::pair(it->firstAt, it->firstId) < std::pair(found->firstAt, found->firstId)) {
                found->firstAt = it->firstAt;
                found->firstId = it->firstId;
            }
        }
        addAll(consoles, t->consoles);
        addAll(types, t->consoleTypes);
        addAll(attendants, t->attendants);
        for (auto it = t->occupancy.cbegin(); it != t->occupancy.cend(); ++it) {
            std::array<qint64, 24>& hours = occupancy[it.key()];
            for (int hour = 0; hour < 24; ++hour)
                hours[size_t(hour)] += (*it)[size_t(hour)];
        }
        for (auto it = t->customers.cbegin(); it != t->customers.cend(); ++it) {
            ReportTally::Customer& c = customers[it.key()];
            c.plays += it->plays;
            c.amount += it->amount;
        }
    }
    plays += sharedPlays.size();
    for (auto it = sharedByCustomer.cbegin(); it != sharedByCustomer.cend(); ++it)
        customers[it.key()].plays += int(it->size());

    report.takings = toPesewa(cedisOf(takings));
    report.plays = int(plays);
    report.payments = toPesewa(cedisOf(payments));
    report.credit = toPesewa(cedisOf(credit));
    // In time order: by each day's first charge.
    QList<QString> dayNames = days.keys();
    std::sort(dayNames.begin(), dayNames.end(), [&](const QString& a, const QString& b) {
        const ReportTally::Day& x = days[a];
        const ReportTally::Day& y = days[b];
        return std::pair(x.firstAt, x.firstId) < std::pair(y.firstAt, y.firstId);
    });
    for (const QString& day : dayNames)
        report.perDay.append({day, toPesewa(cedisOf(days.value(day).amount))});
    report.perConsole = largestFirst(consoles);
    report.perConsoleType = largestFirst(types);
    report.perAttendant = largestFirst(attendants);
    QList<QString> consoleNames = occupancy.keys();
    std::sort(consoleNames.begin(), consoleNames.end());
    for (const QString& console : consoleNames) {
        const std::array<qint64, 24>& hours = occupancy[console];
        for (int hour = 0; hour < 24; ++hour)
            if (hours[size_t(hour)] != 0)
                report.occupancy.append({console, hour, double(hours[size_t(hour)]) / 3600.0});
    }
    for (auto it = customers.cbegin(); it != customers.cend(); ++it)
        if (it->plays > 0)
            report.busiestCustomers.append({it.key(), it->plays, toPesewa(cedisOf(it->amount))});
    std::sort(report.busiestCustomers.begin(), report.busiestCustomers.end(),
        [](const PeriodReport::Customer& a, const PeriodReport::Customer& b) {
            if (a.plays != b.plays)
                return a.plays > b.plays;
            return a.amount != b.amount ? a.amount > b.amount : a.name < b.name;
        });
    if (report.busiestCustomers.size() > kBusiestCustomers)
        report.busiestCustomers.resize(kBusiestCustomers);

    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString text
            = formatDate(DateTime::fromLocal(day.year(), day.month(), day.day()), DateFormat::YearMonthDayLong);
        const auto itemised = days.constFind(text);
        const double missing
            = toPesewa(entered.value(text) - (itemised == days.cend() ? 0.0 : cedisOf(itemised->amount)));
        if (missing >= 0.01)
            report.unitemised.append({text, missing});
    }
}

// The days' sales entries (one short row per day): date text to the sum of its money.
Result<QHash<QString, double>> salesEntries(sql::Connection& connection)
{
    const auto entries = connection.query(QStringLiteral("SELECT date, money FROM financial"));
    if (!entries)
        return Result<QHash<QString, double>>::failure(entries.error());
    QHash<QString, double> entered;
    for (const sql::Row& row : *entries) {
        if (const std::optional<double> money = parseDecimal(sql::valueText(row.at(1))))
            entered[sql::valueText(row.at(0))] += *money;
    }
    return entered;
}

// The stored parts of reports (the desk's table `report_partial`). Read on the report's own
// connection, inside its snapshot; written on a short-lived connection of its own, in short
// transactions, and only ever as a cache: a write that fails leaves the report as it is.
class StoredParts {
public:
    explicit StoredParts(sql::Connection& reading)
        : m_reading(reading), m_zone(QString::fromUtf8(QTimeZone::systemTimeZoneId()))
    {
    }

    // Whether stored parts can be trusted: the table is there with the triggers that drop the
    // parts a write makes wrong, and the plays' index that finds what parts share.
    bool usable()
    {
        const QStringList triggers = schema::triggerNames();
        QStringList quoted;
        for (const QString& name : triggers)
            quoted << schema::textLiteral(name);
        const auto found = m_reading.query(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'trigger' AND name IN (%1)) OR "
                           "(type = 'index' AND name = 'charge_item_by_record') OR "
                           "(type = 'table' AND name = 'report_partial')")
                .arg(quoted.join(QLatin1Char(','))));
        return found && !found->isEmpty() && std::get<qint64>(found->first().first()) == triggers.size() + 2;
    }

    // The parts stored for stretches starting in [from, until) in this zone, by their stretch:
    // only those in `wanted`, and without their sums when `withSums` is false.
    QHash<SpanKey, ReportTally> read(qint64 from, qint64 until, const QSet<SpanKey>& wanted, bool withSums)
    {
        QHash<SpanKey, ReportTally> parts;
        auto select = m_reading.prepare(withSums
                ? QStringLiteral("SELECT from_utc, until_utc, data FROM report_partial WHERE from_utc >= ? AND "
                                 "from_utc < ? AND zone = ? AND claim = 0")
                : QStringLiteral("SELECT from_utc, until_utc FROM report_partial WHERE from_utc >= ? AND "
                                 "from_utc < ? AND zone = ? AND claim = 0"));
        if (!select)
            return parts;
        sql::Statement st = *select;
        st.bindAll({from, until, m_zone});
        while (st.step() == 100 /* SQLITE_ROW */) {
            const SpanKey key {st.columnInt(0), st.columnInt(1)};
            if (!wanted.contains(key))
                continue;
            if (!withSums) {
                parts.insert(key, ReportTally());
                continue;
            }
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.handle(), 2));
            const int size = sqlite3_column_bytes(st.handle(), 2);
            if (std::optional<ReportTally> tally = ReportTally::fromBytes(QByteArray::fromRawData(bytes, size)))
                parts.insert(key, std::move(*tally));
        }
        st.reset();
        return parts;
    }

    // Marks the stretches as being summed by this reader (parts of other zones go): the marks it
    // still finds when it stores the sums show that nothing was written to their books meanwhile.
    QHash<SpanKey, qint64> claim(const QList<Span>& spans)
    {
        QHash<SpanKey, qint64> claims;
        if (!openWriter() || !m_writer.exec(QStringLiteral("BEGIN IMMEDIATE;")))
            return claims;
        bool ok = m_writer.run(QStringLiteral("DELETE FROM report_partial WHERE zone <> ?"), {m_zone}).ok();
        for (const Span& span : spans) {
            if (!ok)
                break;
            const qint64 token = qint64(QRandomGenerator::global()->generate64() >> 2) | 1;
            ok = m_writer
                     .run(QStringLiteral("INSERT OR REPLACE INTO report_partial (from_utc, until_utc, zone, claim, "
                                         "data) VALUES (?, ?, ?, ?, x'')"),
                         {span.from, span.until, m_zone, token})
                     .ok();
            claims.insert(keyOf(span), token);
        }
        if (!ok || !m_writer.exec(QStringLiteral("COMMIT;"))) {
            (void)m_writer.exec(QStringLiteral("ROLLBACK;"));
            claims.clear();
        }
        return claims;
    }

    // Stores the sums of claimed stretches whose claim is still there.
    void keep(const QHash<SpanKey, qint64>& claims, const QHash<SpanKey, ReportTally>& sums)
    {
        if (claims.isEmpty() || !openWriter())
            return;
        auto update = m_writer.prepare(QStringLiteral(
            "UPDATE report_partial SET data = ?, claim = 0 WHERE from_utc = ? AND until_utc = ? AND claim = ?"));
        if (!update)
            return;
        // Each part in a write of its own: the desk's own writes never wait for more than one.
        for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
            const auto tally = sums.constFind(it.key());
            if (tally == sums.cend())
                continue;
            const QByteArray bytes = tally->toBytes();
            sql::Statement st = *update;
            sqlite3_bind_blob(st.handle(), 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            st.bind(2, it.key().first);
            st.bind(3, it.key().second);
            st.bind(4, it.value());
            const bool stored = st.step() == 101 /* SQLITE_DONE */;
            st.reset();
            if (!stored)
                return;
        }
    }

private:
    bool openWriter()
    {
        if (m_writerTried)
            return m_writer.isOpen();
        m_writerTried = true;
        // Not when the caller reads inside a transaction of its own: its snapshot may be older than
        // the claims. Nor for a database without a file.
        if (!sqlite3_get_autocommit(m_reading.handle()))
            return false;
        const char* file = sqlite3_db_filename(m_reading.handle(), "main");
        if (!file || !*file || !m_writer.open(QString::fromUtf8(file)))
            return false;
        sqlite3_busy_timeout(m_writer.handle(), kWriterBusyMs);
        // Stored parts are a cache: a power cut may lose the last ones, never damage the file.
        if (!m_writer.exec(QStringLiteral("PRAGMA synchronous = NORMAL;"))) {
            m_writer.close();
            return false;
        }
        return true;
    }

    static constexpr int kWriterBusyMs = 2000;
    sql::Connection& m_reading;
    QString m_zone;
    sql::Connection m_writer;
    bool m_writerTried = false;
};

// The plain reading: every charge of the period in one pass.
Result<PeriodReport> readWhole(sql::Connection& connection, QDate first, QDate last, const std::atomic<bool>* cancelled)
{
    PeriodReport report;
    std::tie(report.from, report.until) = periodOf(first, last);
    StretchReader reader(connection, cancelled);
    const Span whole {first, last, report.from.secondsSinceEpoch(), report.until.secondsSinceEpoch(), false};
    if (Status s = reader.read({whole}); !s)
        return reader.stopped() ? interrupted() : Result<PeriodReport>::failure(s.error());
    const ReportTally tally = reader.tally(0);
    if (reader.stopped())
        return interrupted();
    const auto entered = salesEntries(connection);
    if (!entered)
        return Result<PeriodReport>::failure(entered.error());
    addUp(report, {&tally}, *entered, first, last);
    return report;
}

} // namespace

std::pair<DateTime, DateTime> periodOf(QDate first, QDate last)
{
    const QDate after = last.addDays(1);
    return {DateTime::fromLocal(first.year(), first.month(), first.day()),
        DateTime::fromLocal(after.year(), after.month(), after.day())};
}

Status keepPastDays(sql::Connection& connection, QDate today, const std::atomic<bool>* cancelled)
{
    const auto earliest = connection.query(QStringLiteral(
        "SELECT min(at) FROM (SELECT min(charged_at) AS at FROM charge_item "
        "UNION ALL SELECT min(changed_at) FROM balance_change)"));
    if (!earliest)
        return Status::failure(earliest.error());
    if (earliest->isEmpty() || !std::holds_alternative<qint64>(earliest->first().at(0)))
        return {}; // no books yet
    // From the first of its month: the days before the books began hold nothing, and with them the
    // whole month is kept as one part.
    QDate first = DateTime::fromSeconds(std::get<qint64>(earliest->first().at(0))).toQDateTime().date();
    first = QDate(first.year(), first.month(), 1);
    const QDate yesterday = today.addDays(-1);
    if (!first.isValid() || first > yesterday)
        return {};
    const Result<PeriodReport> read = compute(connection, first, yesterday, cancelled, today);
    return read ? Status() : Status::failure(read.error());
}

Result<PeriodReport> readPlain(sql::Connection& connection, QDate first, QDate last, const std::atomic<bool>* cancelled)
{
    return readWhole(connection, first, last, cancelled);
}

Result<PeriodReport> compute(
    sql::Connection& connection, QDate first, QDate last, const std::atomic<bool>* cancelled, QDate today)
{
    if (!today.isValid())
        today = QDate::currentDate();
    const QList<Span> spans = plan(first, last, today);
    if (std::none_of(spans.cbegin(), spans.cend(), [](const Span& s) { return s.kept; }))
        return readWhole(connection, first, last, cancelled);
    StoredParts stored(connection);
    if (!stored.usable())
        return readWhole(connection, first, last, cancelled);

    PeriodReport report;
    std::tie(report.from, report.until) = periodOf(first, last);
    const qint64 from = report.from.secondsSinceEpoch();
    const qint64 until = report.until.secondsSinceEpoch();
    QSet<SpanKey> wanted;
    for (const Span& span : spans)
        if (span.kept)
            wanted.insert(keyOf(span));

    // The past stretches not stored yet are claimed before the books are read, so that a write to
    // their books after the read drops the claim and the sums read are not kept.
    QHash<SpanKey, qint64> claims;
    {
        const QHash<SpanKey, ReportTally> ready = stored.read(from, until, wanted, false);
        QList<Span> missing;
        for (const Span& span : spans)
            if (span.kept && !ready.contains(keyOf(span)))
                missing << span;
        if (!missing.isEmpty())
            claims = stored.claim(missing);
    }

    // One snapshot for the stored parts, the books read live and the sales entries. A savepoint, so
    // that it nests in a transaction the caller may hold.
    if (Status s = connection.exec(QStringLiteral("SAVEPOINT period_report;")); !s)
        return Result<PeriodReport>::failure(s.error());
    const QHash<SpanKey, ReportTally> parts = stored.read(from, until, wanted, true);
    QList<Span> toRead;
    QList<int> readIndex; // by stretch: its index among those read, or -1
    for (const Span& span : spans) {
        const bool storedPart = span.kept && parts.contains(keyOf(span));
        readIndex << (storedPart ? -1 : int(toRead.size()));
        if (!storedPart)
            toRead << span;
    }
    StretchReader reader(connection, cancelled);
    Status read = reader.read(toRead);
    if (read && !toRead.isEmpty())
        read = reader.findShared();
    Result<QHash<QString, double>> entered = QHash<QString, double>();
    if (read)
        entered = salesEntries(connection);
    (void)connection.exec(QStringLiteral("RELEASE period_report;"));
    if (!read)
        return reader.stopped() ? interrupted() : Result<PeriodReport>::failure(read.error());
    if (!entered)
        return Result<PeriodReport>::failure(entered.error());

    QList<ReportTally> fresh;
    fresh.reserve(toRead.size());
    QHash<SpanKey, ReportTally> toKeep;
    for (int i = 0; i < toRead.size(); ++i) {
        fresh.append(reader.tally(i));
        if (claims.contains(keyOf(toRead.at(i))))
            toKeep.insert(keyOf(toRead.at(i)), fresh.last());
    }
    if (reader.stopped())
        return interrupted();
    stored.keep(claims, toKeep);

    QList<const ReportTally*> tallies;
    for (int i = 0; i < spans.size(); ++i)
        tallies << (readIndex.at(i) < 0 ? &parts.find(keyOf(spans.at(i))).value() : &fresh.at(readIndex.at(i)));
    addUp(report, tallies, *entered, first, last);
    return report;
}

} // namespace velmo::reports
