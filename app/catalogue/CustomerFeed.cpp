/*
 * Builds the SELECT for one page of a customer list and turns each result row into a finished
 * CustomerLine. A CustomerFeed holds the current CustomerView, and its pageQuery passes that view
 * with the last line shown to customerPageQuery. Paging goes by value instead of by offset: every
 * line carries its stored sort value and rowid, and the next page starts just past that pair.
 */
#include "CustomerFeed.h"

#include "core/DateFormats.h"

namespace velmo {

namespace {

// The columns the lists show, in the order CustomerLine::fromRow takes them, then the sort column.
enum ShownColumn { RowId, Name, Email, AddedDate, Owning, SortValue };

QString tableOf(bool online)
{
    return online ? QStringLiteral("online_user") : QStringLiteral("user");
}

} // namespace

CustomerLine CustomerLine::fromRow(const sql::Statement& st, const CustomerLine* /*before*/)
{
    // Columns are read by position, so the SELECT in customerPageQuery must keep the order of
    // ShownColumn.
    CustomerLine line;
    line.id = st.columnInt(RowId);
    line.name = st.columnText(Name);
    line.email = st.columnText(Email);
    line.added = formatDate(DateTime::fromSeconds(st.columnInt(AddedDate)), DateFormat::YearMonthDayLong);
    line.owning = st.columnText(Owning);
    line.sortValue = st.column(SortValue);
    return line;
}

PageQuery customerPageQuery(bool online, const CustomerView& view, const CustomerLine* after, int limit)
{
    const Query rules = CustomerOperations::listQuery(view.search, view.sort, view.descending);
    // listQuery orders by exactly one column, so there is a first entry to take.
    const Order& order = rules.orderBy.constFirst();
    PageQuery q;
    q.args = rules.args;
    QStringList where;
    if (!rules.where.isEmpty())
        where << rules.where;
    // Ascending by name after ("Ama", rowid 7), this asks for name > 'Ama', or name = 'Ama' with
    // rowid > 7. NULL needs its own branch because comparing with it in SQL is never true.
    if (after) {
        // The rows after the last one shown: the sort column further on in its direction (NULL
        // comes first upwards, last downwards), or the same value and a later rowid.
        const bool afterNull = std::holds_alternative<std::monostate>(after->sortValue);
        QString next;
        if (afterNull) {
            next = order.descending ? QStringLiteral("(%1 IS NULL AND rowid > ?)")
                                    : QStringLiteral("(%1 IS NOT NULL OR rowid > ?)");
            q.args << after->id;
        } else {
            next = order.descending ? QStringLiteral("(%1 < ? OR %1 IS NULL OR (%1 = ? AND rowid > ?))")
                                    : QStringLiteral("(%1 > ? OR (%1 = ? AND rowid > ?))");
            q.args << after->sortValue << after->sortValue << after->id;
        }
        where << next.arg(order.column);
    }
    // The arguments bind in the order of their question marks: the search first, then the
    // position.
    q.sql = QStringLiteral("SELECT rowid, name, %1, added_date, owning, %2 FROM %3%4 ORDER BY %2 %5, rowid LIMIT %6")
                .arg(online ? QStringLiteral("email") : QStringLiteral("''"), order.column, tableOf(online),
                    where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                    order.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"))
                .arg(limit);
    return q;
}

CustomerFeed::CustomerFeed(LocalDatabase& db, ReadWorker& reader, bool online, QObject* parent)
    : RowFeed(db, reader, tableOf(online), parent), m_online(online)
{
}

void CustomerFeed::setView(const CustomerView& view)
{
    // Stored before the restart, since pageQuery reads m_view.
    m_view = view;
    restart();
}

PageQuery CustomerFeed::pageQuery(const CustomerLine* after, int limit) const
{
    return customerPageQuery(m_online, m_view, after, limit);
}

} // namespace velmo
