#include "RecordsFeed.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"

#include <sqlite3.h>

#include <cmath>

namespace velmo {

namespace {

// The columns the page shows, in the order RecordLine::fromRow takes them.
constexpr const char* kShownColumns =
    "id, time_paused, user, uid, console, start_time, time_purchased, time_cost, end_time, timer";
enum ShownColumn { Id, TimePaused, User, Uid, Console, StartTime, TimePurchased, TimeCost, EndTime, Timer };

// The text of `column`: `before` itself when the stored bytes spell it (ASCII, as names nearly
// always are), so that a row read again after every write makes no new strings; else decoded.
QString textOf(const sql::Statement& st, int column, const QString* before)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), column));
    const int size = sqlite3_column_bytes(st.handle(), column);
    if (!bytes)
        return QString();
    if (before && before->size() == size) {
        const bool ascii
            = std::all_of(bytes, bytes + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii && *before == QLatin1StringView(bytes, size))
            return *before;
    }
    return QString::fromUtf8(bytes, size);
}

} // namespace

PageQuery recordsPageQuery(
    const RecordsView& view, const RecordLine* after, int limit, const QString& users, SearchPlan plan)
{
    const bool searched = !view.search.trimmed().isEmpty();
    QString sortColumn = recordsSortColumn(view.sortKey);
    if (sortColumn.isEmpty())
        sortColumn = QStringLiteral("start_time");
    const bool byStart = sortColumn == QLatin1String("start_time");
    const bool byUser = sortColumn == QLatin1String("user");
    const QString direction = view.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");

    // `deleted = 0` as written here is what lets SQLite use the partial indexes of the kept records.
    QString kept = QStringLiteral("deleted = 0");
    QList<sql::Value> keptArgs;
    if (searched) {
        // By name, SQLite reads each name's rows through an index on the name; the unary + keeps
        // it from doing so, and it walks the order's index instead, which holds the name to test.
        // The order by name reads the names in order either way.
        kept += plan == SearchPlan::ByName || byUser ? QStringLiteral(" AND user IN (SELECT value FROM json_each(?))")
                                                     : QStringLiteral(" AND +user IN (SELECT value FROM json_each(?))");
        keptArgs.append(users.isEmpty() ? QStringLiteral("[]") : users);
    }
    const QString select
        = QStringLiteral("SELECT %1, %2 FROM record WHERE ").arg(QString::fromLatin1(kShownColumns), sortColumn);
    // The page's order: the column in the chosen direction, then the newest start first, then the
    // highest id (the order has no ties); by start and id alone when sorting by start.
    const QString order = byStart ? QStringLiteral("start_time %1, id %1").arg(direction)
                                  : QStringLiteral("%1 %2, start_time DESC, id DESC").arg(sortColumn, direction);
    // Read by name, the page's place in the order only filters the names' rows: the unary + keeps
    // SQLite from walking the order's index for it instead (an equal value or a range of the order
    // would look cheaper to it than the names, and cost a walk over every record of that value).
    const bool filterOnly = searched && !byUser && plan == SearchPlan::ByName;
    const QString plus = filterOnly ? QStringLiteral("+") : QString();
    PageQuery q;
    if (!after) {
        q.sql = select + kept;
        q.args = keptArgs;
    } else if (byStart) {
        q.sql = select + kept
            + QStringLiteral(" AND (%1start_time, %1id) %2 (?, ?)").arg(plus, view.descending ? u"<" : u">");
        q.args = keptArgs;
        q.args << after->startValue << after->id;
    } else if (view.descending) {
        q.sql = select + kept + QStringLiteral(" AND (%2%1, %2start_time, %2id) < (?, ?, ?)").arg(sortColumn, plus);
        q.args = keptArgs;
        q.args << after->sortValue << after->startValue << after->id;
    } else {
        // Upwards by the column but down by the start within one value: the rest of the last row's
        // value, then the values after it, each a range of the index, merged in the page's order.
        q.sql = select + kept
            + QStringLiteral(" AND %2%1 = ? AND (%2start_time, %2id) < (?, ?) UNION ALL ").arg(sortColumn, plus)
            + select + kept + QStringLiteral(" AND %2%1 > ?").arg(sortColumn, plus);
        q.args = keptArgs;
        q.args << after->sortValue << after->startValue << after->id;
        q.args += keptArgs;
        q.args << after->sortValue;
    }
    q.sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(order).arg(limit);
    return q;
}

PageQuery matchingUsersQuery(const QString& pattern)
{
    // The distinct names, found by stepping from one name to the next along the index on the name
    // (a few thousand steps, where the records are a million), each tested once.
    static const QString sql = QStringLiteral(
        "WITH RECURSIVE names(name) AS ("
        " SELECT min(user) FROM record WHERE deleted = 0"
        " UNION ALL"
        " SELECT (SELECT min(user) FROM record WHERE deleted = 0 AND user > name) FROM names WHERE name IS NOT NULL)"
        " SELECT json_group_array(name), count(*) FROM names WHERE name IS NOT NULL AND name REGEXP ?");
    return {sql, {pattern.trimmed()}};
}

Result<MatchingUsers> matchingUsers(sql::Connection& connection, const QString& pattern)
{
    const PageQuery q = matchingUsersQuery(pattern);
    const auto rows = connection.query(q.sql, q.args);
    if (!rows)
        return Result<MatchingUsers>::failure(rows.error());
    MatchingUsers users;
    if (!rows->isEmpty()) {
        users.json = sql::valueText(rows->first().at(0));
        users.count = int(std::get<qint64>(rows->first().at(1)));
    }
    return users;
}

qint64 searchPlanCap(int limit, qint64 records)
{
    // Reading by name costs about a row's read and sort per matching record; walking the order
    // costs a small test per index entry, of which a page passes about limit * records / matching.
    // The two meet near sqrt(limit * records / 24) matching records (measured at a million plays).
    return std::max<qint64>(1'000, qint64(std::sqrt(double(std::max(limit, 1)) * double(records) / 24.0)));
}

PageQuery searchCountQuery(const QString& users, qint64 cap)
{
    return {QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM record WHERE deleted = 0"
                           " AND user IN (SELECT value FROM json_each(?)) LIMIT %1)")
                .arg(cap),
        {users}};
}

Result<SearchPlan> chooseSearchPlan(
    sql::Connection& connection, const RecordsView& view, const QString& users, int limit)
{
    if (recordsSortColumn(view.sortKey) == QLatin1String("user"))
        return SearchPlan::ByName;
    // The names' records are counted up to where the plans meet, and no further.
    const auto size = connection.query(QStringLiteral("SELECT max(id) FROM record"));
    if (!size)
        return Result<SearchPlan>::failure(size.error());
    const sql::Value largest = size->isEmpty() ? sql::Value() : size->first().at(0);
    const qint64 cap = searchPlanCap(limit, std::holds_alternative<qint64>(largest) ? std::get<qint64>(largest) : 0);
    const PageQuery count = searchCountQuery(users, cap);
    const auto matching = connection.query(count.sql, count.args);
    if (!matching)
        return Result<SearchPlan>::failure(matching.error());
    return std::get<qint64>(matching->first().at(0)) < cap ? SearchPlan::ByName : SearchPlan::ByOrder;
}

Result<QList<RecordLine>> readRecordsPage(sql::Connection& connection, const RecordsView& view, const RecordLine* after,
    int limit, const QList<RecordLine>& known, std::optional<SearchPlan> plan)
{
    using Lines = Result<QList<RecordLine>>;
    const QString pattern = view.search.trimmed();
    if (pattern.isEmpty())
        return RowFeed<RecordLine>::readLines(connection, recordsPageQuery(view, after, limit), known);
    const Result<MatchingUsers> users = matchingUsers(connection, pattern);
    if (!users)
        return Lines::failure(users.error());
    if (users->count == 0)
        return QList<RecordLine>();
    if (!plan) {
        const Result<SearchPlan> chosen = chooseSearchPlan(connection, view, users->json, limit);
        if (!chosen)
            return Lines::failure(chosen.error());
        plan = *chosen;
    }
    return RowFeed<RecordLine>::readLines(connection, recordsPageQuery(view, after, limit, users->json, *plan), known);
}

RecordLine RecordLine::fromRow(const sql::Statement& st, const RecordLine* before)
{
    RecordLine line;
    line.id = st.columnInt(Id);
    line.paused = st.columnInt(TimePaused) != 0;
    line.user = textOf(st, User, before ? &before->user : nullptr);
    line.online = sqlite3_column_bytes(st.handle(), Uid) > 0;
    line.console = textOf(st, Console, before ? &before->console : nullptr);
    line.startSeconds = st.columnInt(StartTime);
    line.purchasedSeconds = st.columnInt(TimePurchased);
    line.endSeconds = st.columnInt(EndTime);
    line.costValue = st.columnDouble(TimeCost);
    line.timer = textOf(st, Timer, before ? &before->timer : nullptr);
    line.startValue = st.column(StartTime);
    line.sortValue = st.column(Timer + 1);
    if (before && before->startSeconds == line.startSeconds && before->purchasedSeconds == line.purchasedSeconds
        && before->endSeconds == line.endSeconds && before->costValue == line.costValue) {
        // The texts made of unchanged values are shared, not made again.
        line.date = before->date;
        line.purchased = before->purchased;
        line.cost = before->cost;
        line.started = before->started;
        line.ended = before->ended;
        return line;
    }
    const DateTime start = DateTime::fromSeconds(line.startSeconds);
    line.date = formatDate(start, DateFormat::YearMonthDayShort);
    line.purchased =
        formatDate(billedDuration(DateTime::fromSeconds(line.purchasedSeconds)), DateFormat::HourMinuteSecond);
    line.cost = QStringLiteral("GH₵ ") + decimalText(line.costValue);
    line.started = formatDate(start, DateFormat::HourMinuteZone);
    line.ended = formatDate(DateTime::fromSeconds(line.endSeconds), DateFormat::HourMinuteZone);
    return line;
}

RecordsFeed::RecordsFeed(LocalDatabase& db, ReadWorker& reader, RecordsView view, QObject* parent)
    : RowFeed(db, reader, QStringLiteral("record"), parent), m_view(std::move(view))
{
}

void RecordsFeed::setView(const RecordsView& view)
{
    m_view = view;
    restart();
}

int RecordsFeed::rowCap() const { return m_view.search.trimmed().isEmpty() ? kUnsearchedRows : 0; }

PageQuery RecordsFeed::pageQuery(const RecordLine* after, int limit) const
{
    RecordsView unsearched = m_view;
    unsearched.search.clear();
    return recordsPageQuery(unsearched, after, limit);
}

RecordsFeed::PageReader RecordsFeed::pageReader(const RecordLine* after, int limit) const
{
    std::optional<RecordLine> from;
    if (after)
        from = *after;
    return [view = m_view, from, limit](sql::Connection& connection, const QList<RecordLine>& known) {
        return readRecordsPage(connection, view, from ? &*from : nullptr, limit, known);
    };
}

} // namespace velmo
