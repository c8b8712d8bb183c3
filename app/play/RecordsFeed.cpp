#include "RecordsFeed.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"

namespace velmo {

namespace {

// The columns the page shows, in the order RecordLine::fromRow takes them.
constexpr const char* kShownColumns =
    "id, time_paused, user, uid, console, start_time, time_purchased, time_cost, end_time, timer";
enum ShownColumn { Id, TimePaused, User, Uid, Console, StartTime, TimePurchased, TimeCost, EndTime, Timer };

} // namespace

PageQuery recordsPageQuery(const RecordsView& view, const RecordLine* after, int limit)
{
    const QString pattern = view.search.trimmed();
    QString sortColumn = recordsSortColumn(view.sortKey);
    if (sortColumn.isEmpty())
        sortColumn = QStringLiteral("start_time");
    const bool byStart = sortColumn == QLatin1String("start_time");
    const QString direction = view.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");

    PageQuery q;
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

RecordLine RecordLine::fromRow(const sql::Statement& st, const RecordLine* before)
{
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
    return recordsPageQuery(m_view, after, limit);
}

} // namespace velmo
