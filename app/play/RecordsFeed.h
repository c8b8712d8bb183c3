#pragma once

#include "RecordsQuery.h"
#include "db/RowFeed.h"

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

// One select of the records page: at most `limit` rows of `view`, after `after` when given (keyset
// paging on the sort column, the start time and the id), with only the columns the page shows.
PageQuery recordsPageQuery(const RecordsView& view, const RecordLine* after, int limit);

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
    PageQuery pageQuery(const RecordLine* after, int limit) const override;

    RecordsView m_view;
};

} // namespace velmo
