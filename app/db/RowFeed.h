#pragma once

#include "ListFeed.h"
#include "core/Result.h"

#include <QHash>

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>

namespace velmo {

// A list's row as a page shows it, made off the UI thread: `id` tells the row (the table's rowid,
// which every select of the list has as its first column), `==` whether a row read again changed,
// and `fromRow` makes one of a statement's current row, given the row with the same id that is
// shown now (if any), whose texts it may reuse.
// clang-format off
template <class Line>
concept FeedLine = std::equality_comparable<Line> && requires(const Line& line, const sql::Statement& st) {
    { line.id } -> std::convertible_to<qint64>;
    { Line::fromRow(st, &line) } -> std::same_as<Line>;
};
// clang-format on

// The rows of a list, read by ListFeed's rules. A subclass says what one read selects, for the
// list's search and order, and calls restart() when those change.
template <FeedLine Line> class RowFeed : public ListFeed {
public:
    const QList<Line>& lines() const { return m_lines; }
    int rowCount() const override { return int(m_lines.size()); }

    // Runs `query` on `connection` and makes its lines; `known` lends them its rows with the same id.
    static Result<QList<Line>> readLines(
        sql::Connection& connection, const PageQuery& query, const QList<Line>& known = {});

protected:
    // Reads one page on the reading connection; `known` are the rows shown now. It runs on the
    // reading thread, so it holds copies of everything it needs.
    using PageReader = std::function<Result<QList<Line>>(sql::Connection& connection, const QList<Line>& known)>;

    using ListFeed::ListFeed;
    // The select of at most `limit` rows in the list's order, after `after` when given.
    virtual PageQuery pageQuery(const Line* after, int limit) const = 0;
    // How a page is read: by default the one select of pageQuery(). A list whose select depends on
    // what the data holds reads in more steps.
    virtual PageReader pageReader(const Line* after, int limit) const
    {
        return [query = pageQuery(after, limit)](sql::Connection& connection, const QList<Line>& known) {
            return readLines(connection, query, known);
        };
    }

private:
    ReadWorker::CancelFlag post(ReadWorker& reader, const Read& read) override;
    void clearRows() override { m_lines.clear(); }
    void take(const Read& read, Result<QList<Line>> rows);

    QList<Line> m_lines;
};

template <FeedLine Line>
Result<QList<Line>> RowFeed<Line>::readLines(
    sql::Connection& connection, const PageQuery& query, const QList<Line>& known)
{
    using Lines = Result<QList<Line>>;
    auto stmt = connection.prepare(query.sql);
    if (!stmt)
        return Lines::failure(stmt.error());
    sql::Statement st = *stmt;
    st.bindAll(query.args);
    QHash<qint64, qsizetype> knownAt;
    knownAt.reserve(known.size());
    for (qsizetype i = 0; i < known.size(); ++i)
        knownAt.insert(known.at(i).id, i);
    QList<Line> lines;
    int rc;
    while ((rc = st.step()) == 100 /* SQLITE_ROW */) {
        const auto at = knownAt.constFind(st.columnInt(0));
        lines.append(Line::fromRow(st, at != knownAt.cend() ? &known.at(*at) : nullptr));
    }
    if (rc != 101 /* SQLITE_DONE */) {
        const QString error = connection.lastError();
        st.reset();
        return Lines::failure(error);
    }
    st.reset();
    return lines;
}

template <FeedLine Line> ReadWorker::CancelFlag RowFeed<Line>::post(ReadWorker& reader, const Read& read)
{
    const Line* after = read.kind == Kind::Append && !m_lines.isEmpty() ? &m_lines.constLast() : nullptr;
    PageReader readPage = pageReader(after, read.asked);
    // The rows shown lend their texts to the same rows read again unchanged; the list is shared
    // with the worker, which only reads it.
    const QList<Line> known = m_lines;
    return reader.post(this,
        [this, readPage = std::move(readPage), read, known](sql::Connection& connection, const std::atomic<bool>&) {
            auto rows = std::make_shared<Result<QList<Line>>>(readPage(connection, known));
            return [this, read, rows] { take(read, std::move(*rows)); };
        });
}

template <FeedLine Line> void RowFeed<Line>::take(const Read& read, Result<QList<Line>> rows)
{
    if (!settle(read))
        return;
    if (!rows) {
        fail(read, rows.error());
        return;
    }
    QList<Line> lines = std::move(rows.value());
    const bool more = lines.size() > read.limit;
    setMore(more);
    if (more)
        lines.removeLast();
    if (read.kind == Kind::Append) {
        const int first = int(m_lines.size());
        m_lines.append(lines);
        if (!lines.isEmpty())
            emit appended(first, int(lines.size()));
        emit answered();
        return;
    }
    // A write usually changes rows in place: then only those rows are redrawn.
    const bool sameOrder = lines.size() == m_lines.size()
        && std::equal(
            lines.cbegin(), lines.cend(), m_lines.cbegin(), [](const Line& a, const Line& b) { return a.id == b.id; });
    if (!sameOrder) {
        m_lines = std::move(lines);
        emit replaced();
        emit answered();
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
    emit answered();
}

} // namespace velmo
