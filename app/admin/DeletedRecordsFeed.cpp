#include "DeletedRecordsFeed.h"

#include "core/DateFormats.h"

namespace velmo {

namespace {

// The columns the list shows, in the order DeletedLine::fromRow takes them.
constexpr const char* kShownColumns = "id, user, uid, console, time_purchased, start_time, end_time, timer";
enum ShownColumn { Id, User, Uid, Console, TimePurchased, StartTime, EndTime, Timer };

} // namespace

DeletedLine DeletedLine::fromRow(const sql::Statement& st, const DeletedLine* /*before*/)
{
    DeletedLine line;
    line.id = st.columnInt(Id);
    line.user = st.columnText(User);
    line.online = !st.columnText(Uid).isEmpty();
    line.console = st.columnText(Console);
    line.timeSet = formatDate(DateTime::fromSeconds(st.columnInt(TimePurchased)), DateFormat::Clock24);
    const DateTime start = DateTime::fromSeconds(st.columnInt(StartTime));
    line.date = formatDate(start, DateFormat::YearMonthDayShort);
    line.created = formatDate(start, DateFormat::HourMinuteZone);
    line.deleted = formatDate(DateTime::fromSeconds(st.columnInt(EndTime)), DateFormat::HourMinuteZone);
    line.timer = st.columnText(Timer);
    return line;
}

PageQuery deletedRecordsQuery(int limit)
{
    // `deleted = 1` as written here lets SQLite read the deleted records' own index, in its order.
    return {QStringLiteral("SELECT %1 FROM record WHERE deleted = 1 ORDER BY start_time DESC, id DESC LIMIT %2")
                .arg(QString::fromLatin1(kShownColumns))
                .arg(limit),
        {}};
}

DeletedRecordsFeed::DeletedRecordsFeed(LocalDatabase& db, ReadWorker& reader, QObject* parent)
    : RowFeed(db, reader, QStringLiteral("record"), parent)
{
}

// Never paged: the newest starts only.
PageQuery DeletedRecordsFeed::pageQuery(const DeletedLine* /*after*/, int limit) const
{
    return deletedRecordsQuery(limit);
}

} // namespace velmo
