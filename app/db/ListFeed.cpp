#include "ListFeed.h"

#include "LiveQuery.h"
#include "LocalDatabase.h"
#include "Regexp.h"

namespace velmo {

ListFeed::ListFeed(LocalDatabase& db, ReadWorker& reader, const QString& table, QObject* parent)
    : QObject(parent), m_db(db), m_reader(reader)
{
    // The first call comes on the next turn of the event loop (the subclass is built by then) and
    // reads the first page; every later one follows a committed write and reads again what is shown.
    m_watch = m_db.watchTable(table, this, [this] { read(Kind::Reload, std::max(rowCount(), firstRows())); });
}

int ListFeed::firstRows() const
{
    const int cap = rowCap();
    return cap > 0 ? cap : kPageRows;
}

void ListFeed::restart()
{
    m_answered = false;
    read(Kind::Reload, firstRows());
}

void ListFeed::fetchMore()
{
    if (canFetchMore())
        read(Kind::Append, kPageRows);
}

void ListFeed::read(Kind kind, int limit)
{
    if (m_running)
        m_running->store(true); // an older read's answer would be stale
    const int cap = rowCap();
    Read r;
    r.kind = kind;
    r.generation = ++m_generation;
    r.limit = cap > 0 ? std::min(limit, cap) : limit;
    // One row more than asked tells whether another page follows.
    r.asked = cap > 0 ? r.limit : r.limit + 1;
    m_busy = true;
    m_running = post(m_reader, r);
}

bool ListFeed::settle(const Read& read)
{
    if (read.generation != m_generation)
        return false;
    m_busy = false;
    m_running.reset();
    m_answered = true;
    return true;
}

void ListFeed::fail(const Read& read, const QString& error)
{
    // No further page until the list is read again: a page near the end would only fail again.
    m_more = false;
    const bool patternError = isSearchPatternError(error);
    if (patternError) {
        const bool hadRows = rowCount() > 0;
        clearRows();
        if (hadRows || read.kind == Kind::Reload)
            emit replaced();
    } else {
        emit m_db.queryFailed(error); // the message bar says the database failed
    }
    emit failed(error, patternError);
    emit answered();
}

} // namespace velmo
