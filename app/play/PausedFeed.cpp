#include "PausedFeed.h"

#include "core/DateFormats.h"

namespace velmo {

namespace {

// The columns the page shows, in the order PausedLine::fromRow takes them.
constexpr const char* kShownColumns = "id, user, console, end_time, time_remaining, timer";
enum ShownColumn { Id, User, Console, EndTime, TimeRemaining, Timer };

} // namespace

PausedLine PausedLine::fromRow(const sql::Statement& st, const PausedLine* /*before*/)
{
    PausedLine line;
    line.id = st.columnInt(Id);
    line.user = st.columnText(User);
    line.console = st.columnText(Console);
    line.endValue = st.column(EndTime);
    line.date = formatDate(DateTime::fromSeconds(st.columnInt(EndTime)), DateFormat::DayMonthYearTime);
    line.remaining = formatDate(DateTime::fromSeconds(st.columnInt(TimeRemaining)), DateFormat::HourMinuteSecond);
    line.timer = st.columnText(Timer);
    return line;
}

PageQuery pausedPageQuery(const QString& search, const PausedLine* after, int limit)
{
    PageQuery q;
    // `time_paused = 1` as written here is what lets SQLite use the partial index of paused plays,
    // whose order (the end, then the id) is the page's.
    QString where = QStringLiteral("time_paused = 1");
    if (const QString pattern = search.trimmed(); !pattern.isEmpty()) {
        where += QStringLiteral(" AND user REGEXP ?");
        q.args.append(pattern);
    }
    if (after) {
        where += QStringLiteral(" AND (end_time, id) < (?, ?)");
        q.args << after->endValue << after->id;
    }
    q.sql = QStringLiteral("SELECT %1 FROM record WHERE %2 ORDER BY end_time DESC, id DESC LIMIT %3")
                .arg(QString::fromLatin1(kShownColumns), where)
                .arg(limit);
    return q;
}

PausedFeed::PausedFeed(LocalDatabase& db, ReadWorker& reader, QObject* parent)
    : RowFeed(db, reader, QStringLiteral("record"), parent)
{
}

void PausedFeed::setSearch(const QString& search)
{
    m_search = search;
    restart();
}

PageQuery PausedFeed::pageQuery(const PausedLine* after, int limit) const
{
    return pausedPageQuery(m_search, after, limit);
}

} // namespace velmo
