#include "RecordsFeed.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/LiveQuery.h"
#include "db/LocalDatabase.h"
#include "db/Regexp.h"

#include <QHash>

#include <sqlite3.h>

namespace velmo {

namespace {

// The columns the page shows, in the order readRecordLines takes them.
constexpr const char* kShownColumns =
    "id, time_paused, user, uid, console, start_time, time_purchased, time_cost, end_time, timer";
enum ShownColumn { Id, TimePaused, User, Uid, Console, StartTime, TimePurchased, TimeCost, EndTime, Timer };

} // namespace

RecordsPageQuery recordsPageQuery(const RecordsView& view, const RecordLine* after, int limit)
{
    const QString pattern = view.search.trimmed();
    QString sortColumn = recordsSortColumn(view.sortKey);
    if (sortColumn.isEmpty())
        sortColumn = QStringLiteral("start_time");
    const bool byStart = sortColumn == QLatin1String("start_time");
    const QString direction = view.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");

    RecordsPageQuery q;
    // `deleted = 0` as written here is what lets SQLite use the partial indexes of the kept records.
    QString where = QStringLiteral("deleted = 0");
    if (!pattern.isEmpty()) {
        where += QStringLiteral(" AND user REGEXP ?");
        q.args.append(pattern);
    }
    if (after) {
        // The rows after the last one shown, in the page's order: sort column in the chosen
        // direction, then the newest start first, then the highest id (the order has no ties).
        if (byStart) {
            where += view.descending ? QStringLiteral(" AND (start_time, id) < (?, ?)")
                                     : QStringLiteral(" AND (start_time, id) > (?, ?)");
            q.args << after->startValue << after->id;
        } else if (view.descending) {
            where += QStringLiteral(" AND (%1, start_time, id) < (?, ?, ?)").arg(sortColumn);
            q.args << after->sortValue << after->startValue << after->id;
        } else {
            // Written with the plain range first, so that the index on the column is used for it.
            where += QStringLiteral(" AND %1 >= ? AND (%1 > ? OR (start_time, id) < (?, ?))").arg(sortColumn);
            q.args << after->sortValue << after->sortValue << after->startValue << after->id;
        }
    }
    const QString order = byStart ? QStringLiteral("start_time %1, id %1").arg(direction)
                                  : QStringLiteral("%1 %2, start_time DESC, id DESC").arg(sortColumn, direction);
    q.sql = QStringLiteral("SELECT %1, %2 FROM record WHERE %3 ORDER BY %4 LIMIT %5")
                .arg(QString::fromLatin1(kShownColumns), sortColumn, where, order)
                .arg(limit);
    return q;
}

Result<QList<RecordLine>> readRecordLines(sql::Connection& connection, const RecordsPageQuery& query,
                                          const QList<RecordLine>& known)
{
    using Lines = Result<QList<RecordLine>>;
    auto stmt = connection.prepare(query.sql);
    if (!stmt)
        return Lines::failure(stmt.error());
    sql::Statement st = *stmt;
    st.bindAll(query.args);
    QHash<qint64, qsizetype> knownAt;
    knownAt.reserve(known.size());
    for (qsizetype i = 0; i < known.size(); ++i)
        knownAt.insert(known.at(i).id, i);
    QList<RecordLine> lines;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        RecordLine line;
        line.id = st.columnInt(Id);
        line.paused = st.columnInt(TimePaused) != 0;
        line.user = st.columnText(User);
        line.online = !st.columnText(Uid).isEmpty();
        line.console = st.columnText(Console);
        line.startSeconds = st.columnInt(StartTime);
        line.purchasedSeconds = st.columnInt(TimePurchased);
        line.endSeconds = st.columnInt(EndTime);
        line.costValue = st.columnDouble(TimeCost);
        line.timer = st.columnText(Timer);
        line.startValue = st.column(StartTime);
        line.sortValue = st.column(Timer + 1);
        const auto at = knownAt.constFind(line.id);
        const RecordLine* before = at != knownAt.cend() ? &known.at(*at) : nullptr;
        if (before && before->startSeconds == line.startSeconds && before->purchasedSeconds == line.purchasedSeconds
            && before->endSeconds == line.endSeconds && before->costValue == line.costValue) {
            // The texts made of unchanged values are shared, not made again.
            line.date = before->date;
            line.purchased = before->purchased;
            line.cost = before->cost;
            line.started = before->started;
            line.ended = before->ended;
        } else {
            const DateTime start = DateTime::fromSeconds(line.startSeconds);
            line.date = formatDate(start, DateFormat::YearMonthDayShort);
            line.purchased = formatDate(billedDuration(DateTime::fromSeconds(line.purchasedSeconds)),
                                        DateFormat::HourMinuteSecond);
            line.cost = QStringLiteral("GH₵ ") + decimalText(line.costValue);
            line.started = formatDate(start, DateFormat::HourMinuteZone);
            line.ended = formatDate(DateTime::fromSeconds(line.endSeconds), DateFormat::HourMinuteZone);
        }
        lines.append(std::move(line));
    }
    if (rc != SQLITE_DONE) {
        const QString error = connection.lastError();
        st.reset();
        return Lines::failure(error);
    }
    st.reset();
    return lines;
}

RecordsFeed::RecordsFeed(LocalDatabase& db, ReadWorker& reader, RecordsView view, QObject* parent)
    : QObject(parent), m_db(db), m_reader(reader), m_view(std::move(view))
{
    // The first call comes on the next turn of the event loop and reads the first page; every
    // later one follows a committed write and reads again what is shown.
    m_watch = m_db.watchTable(QStringLiteral("record"), this, [this] {
        const int shown = int(m_lines.size());
        read(Kind::Reload, std::max(shown, m_view.search.trimmed().isEmpty() ? kUnsearchedRows : kPageRows));
    });
}

void RecordsFeed::setView(const RecordsView& view)
{
    m_view = view;
    m_answered = false;
    read(Kind::Reload, m_view.search.trimmed().isEmpty() ? kUnsearchedRows : kPageRows);
}

void RecordsFeed::fetchMore()
{
    if (canFetchMore())
        read(Kind::Append, kPageRows);
}

void RecordsFeed::read(Kind kind, int limit)
{
    if (m_running)
        m_running->store(true); // an older read's answer would be stale
    const bool unsearched = m_view.search.trimmed().isEmpty();
    if (unsearched)
        limit = std::min(limit, kUnsearchedRows);
    const std::optional<RecordLine> after =
        kind == Kind::Append && !m_lines.isEmpty() ? std::optional(m_lines.constLast()) : std::nullopt;
    // One row more than asked tells whether another page follows.
    const int asked = unsearched ? limit : limit + 1;
    const RecordsPageQuery query = recordsPageQuery(m_view, after ? &*after : nullptr, asked);
    const quint64 generation = ++m_generation;
    m_busy = true;
    // Rows already shown lend their texts to the same rows read again unchanged; the list is shared
    // with the worker, which only reads it.
    const QList<RecordLine> known = m_lines;
    m_running = m_reader.post(this, [this, query, kind, generation, limit, known](sql::Connection& connection,
                                                                                   const std::atomic<bool>&) {
        auto rows = std::make_shared<Result<QList<RecordLine>>>(readRecordLines(connection, query, known));
        return [this, kind, generation, limit, rows] { take(kind, generation, std::move(*rows), limit); };
    });
}

void RecordsFeed::take(Kind kind, quint64 generation, Result<QList<RecordLine>> rows, int limit)
{
    if (generation != m_generation)
        return;
    m_busy = false;
    m_running.reset();
    m_answered = true;
    if (!rows) {
        m_more = false;
        const bool hadLines = !m_lines.isEmpty();
        m_lines.clear();
        if (hadLines || kind == Kind::Reload)
            emit replaced();
        const bool patternError = isSearchPatternError(rows.error());
        if (!patternError)
            emit m_db.queryFailed(rows.error()); // the message bar says the database failed
        emit failed(rows.error(), patternError);
        return;
    }
    QList<RecordLine> lines = std::move(rows.value());
    m_more = lines.size() > limit;
    if (m_more)
        lines.removeLast();
    if (kind == Kind::Append) {
        const int first = int(m_lines.size());
        m_lines.append(lines);
        if (!lines.isEmpty())
            emit appended(first, int(lines.size()));
        return;
    }
    // A write usually changes rows in place: then only those rows are redrawn.
    const bool sameOrder = lines.size() == m_lines.size()
        && std::equal(lines.cbegin(), lines.cend(), m_lines.cbegin(),
                      [](const RecordLine& a, const RecordLine& b) { return a.id == b.id; });
    if (!sameOrder) {
        m_lines = std::move(lines);
        emit replaced();
        return;
    }
    QList<int> changed;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == m_lines.at(i))
            continue;
        m_lines[i] = std::move(lines[i]);
        changed.append(int(i));
    }
    if (!changed.isEmpty())
        emit rowsChanged(changed);
}

} // namespace velmo
