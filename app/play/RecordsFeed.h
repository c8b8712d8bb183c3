#pragma once

#include "RecordsQuery.h"
#include "db/ReadWorker.h"
#include "db/Sqlite.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>

namespace velmo {

class LiveQuery;
class LocalDatabase;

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
};

// One select of the records page: at most `limit` rows of `view`, after `after` when given (keyset
// paging on the sort column, the start time and the id), with only the columns the page shows.
struct RecordsPageQuery {
    QString sql;
    QList<sql::Value> args;
};
RecordsPageQuery recordsPageQuery(const RecordsView& view, const RecordLine* after, int limit);

// Runs a page's select on `connection` and makes its lines. A row that `known` holds with the same
// stored values is taken from there rather than formatted again (a read after a write changes a
// row or two of what is shown).
Result<QList<RecordLine>> readRecordLines(sql::Connection& connection, const RecordsPageQuery& query,
                                          const QList<RecordLine>& known = {});

// The rows of the records page, read by pages on the reading connection as the attendant scrolls,
// and read again after every write to the records. With an empty search the page shows the newest
// 100 rows only; with a search every matching row can be reached, one page at a time. A new view
// (a keystroke, a heading click) cancels what the older one still had running.
class RecordsFeed final : public QObject {
    Q_OBJECT
public:
    static constexpr int kUnsearchedRows = 100;
    static constexpr int kPageRows = 200;

    RecordsFeed(LocalDatabase& db, ReadWorker& reader, RecordsView view, QObject* parent = nullptr);

    const RecordsView& view() const { return m_view; }
    void setView(const RecordsView& view);
    // Reads the next page when there is one and none is on its way.
    void fetchMore();
    bool canFetchMore() const { return m_more && !m_busy; }
    // Whether a read is on its way.
    bool reading() const { return m_busy; }
    const QList<RecordLine>& lines() const { return m_lines; }
    // Whether a first answer for the current view has come.
    bool hasAnswer() const { return m_answered; }

signals:
    // The whole list is new (another view, or a write that moved rows).
    void replaced();
    // Rows [first, first + count) were added at the end.
    void appended(int first, int count);
    // These rows hold new values; the order is unchanged.
    void rowsChanged(const QList<int>& rows);
    // A read failed: a search pattern that is no regular expression (`patternError`), or a fault
    // of the database. The list is then empty.
    void failed(const QString& error, bool patternError);

private:
    enum class Kind { Reload, Append };
    void read(Kind kind, int limit);
    void take(Kind kind, quint64 generation, Result<QList<RecordLine>> rows, int limit);

    LocalDatabase& m_db;
    ReadWorker& m_reader;
    RecordsView m_view;
    QPointer<LiveQuery> m_watch;
    QList<RecordLine> m_lines;
    ReadWorker::CancelFlag m_running;
    quint64 m_generation = 0;
    bool m_more = false;
    bool m_busy = false;
    bool m_answered = false;
};

} // namespace velmo
