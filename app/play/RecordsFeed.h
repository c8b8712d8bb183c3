#pragma once

#include "RecordsQuery.h"
#include "db/RowFeed.h"

#include <optional>

namespace velmo {

// One row of the records page with its cell texts, made once when the row is read (off the UI
// thread), and the row's place in the order (for the next page's start).
struct RecordLine {
    qint64 id = 0;
    bool paused = false;
    bool online = false;
    QString user;
    QString console;
    QString date;
    QString purchased;
    QString cost;
    QString started;
    QString ended;
    QString timer;
    sql::Value sortValue; // the sort column's stored value
    sql::Value startValue; // start_time as stored
    // The stored values the texts are made of: a row read again with the same values keeps its texts.
    qint64 startSeconds = 0;
    qint64 purchasedSeconds = 0;
    qint64 endSeconds = 0;
    double costValue = 0;

    bool operator==(const RecordLine&) const = default;
    // A row of recordsPageQuery's select; a row that `before` holds with the same stored values
    // takes its texts from there rather than formatting them again.
    static RecordLine fromRow(const sql::Statement& st, const RecordLine* before);
};

// How a searched page finds its rows, once the customer names that match are known.
enum class SearchPlan {
    // Walk the index of the page's order and keep the rows of those names: quick when they hold
    // many rows, for the page fills early.
    ByOrder,
    // Read those names' rows through the index on the name, then sort them: quick when they hold
    // few rows. The order by name needs no sort at all.
    ByName,
};

// The customer names of the kept records that the search `pattern` matches (trimmed, as a
// regular expression without regard to case, anywhere in the name), as a JSON array, with how
// many there are. Each distinct name is tested once, not each record. A pattern that is no regular
// expression fails, as the page's select would.
struct MatchingUsers {
    QString json;
    int count = 0;
};
Result<MatchingUsers> matchingUsers(sql::Connection& connection, const QString& pattern);
// The select matchingUsers runs: one row of the JSON array and the count.
PageQuery matchingUsersQuery(const QString& pattern);

// One select of the records page: at most `limit` rows of `view`, after `after` when given (keyset
// paging on the sort column, the start time and the id), with only the columns the page shows.
// A searched view reads the rows of `users` (from matchingUsers) the way `plan` says.
PageQuery recordsPageQuery(const RecordsView& view, const RecordLine* after, int limit, const QString& users = {},
    SearchPlan plan = SearchPlan::ByOrder);

// The plan that reads a page of `limit` rows of `users` fastest, in the order of `view`: by name
// when their kept records number fewer than searchPlanCap(limit, the largest record id), which
// searchCountQuery counts (reading no more than that many index entries).
Result<SearchPlan> chooseSearchPlan(
    sql::Connection& connection, const RecordsView& view, const QString& users, int limit);
qint64 searchPlanCap(int limit, qint64 records);
PageQuery searchCountQuery(const QString& users, qint64 cap);

// Reads one page of the records page as the page does: a searched view first finds the matching
// names, then reads their rows (by `plan` when given, else by the plan chosen for the data).
Result<QList<RecordLine>> readRecordsPage(sql::Connection& connection, const RecordsView& view, const RecordLine* after,
    int limit, const QList<RecordLine>& known = {}, std::optional<SearchPlan> plan = std::nullopt);

// The rows of the records page, read by pages on the reading connection as the attendant scrolls,
// and read again after every write to the records. With an empty search the page shows the newest
// 100 rows only; with a search every matching row can be reached, one page at a time. A new view
// (a keystroke, a heading click) cancels what the older one still had running.
class RecordsFeed final : public RowFeed<RecordLine> {
    Q_OBJECT
public:
    static constexpr int kUnsearchedRows = 100;

    RecordsFeed(LocalDatabase& db, ReadWorker& reader, RecordsView view, QObject* parent = nullptr);

    const RecordsView& view() const { return m_view; }
    void setView(const RecordsView& view);

private:
    int rowCap() const override;
    // The select of the view without its search; every read goes through pageReader, which finds
    // the names a search matches first.
    PageQuery pageQuery(const RecordLine* after, int limit) const override;
    PageReader pageReader(const RecordLine* after, int limit) const override;

    RecordsView m_view;
};

} // namespace velmo
