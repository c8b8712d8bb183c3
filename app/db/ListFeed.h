#pragma once

#include "ReadWorker.h"
#include "Sqlite.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace velmo {

class LiveQuery;
class LocalDatabase;

// One select of a list: SQL text made by code; what someone typed travels only in `args`.
struct PageQuery {
    QString sql;
    QList<sql::Value> args;
};

// The rows of a list that can grow, read on the reading connection (never on the UI thread) and
// read again after every committed write to the list's table. What does not depend on the rows
// themselves lives here: which read runs, the cancelling of an older one, paging, failures, and
// the signals a page follows. RowFeed holds the rows.
class ListFeed : public QObject {
    Q_OBJECT
public:
    // Rows read at a time from a list that is paged (every row can be reached, a page at a time).
    static constexpr int kPageRows = 200;

    // Reads the next page when there is one and none is on its way.
    void fetchMore();
    bool canFetchMore() const { return m_more && !m_busy; }
    // Whether a read is on its way.
    bool reading() const { return m_busy; }
    // Whether a first answer for what the list now shows has come.
    bool hasAnswer() const { return m_answered; }
    virtual int rowCount() const = 0;

signals:
    // The whole list is new (another search or order, or a write that moved rows).
    void replaced();
    // Rows [first, first + count) were added at the end.
    void appended(int first, int count);
    // These rows hold new values; the order is unchanged.
    void rowsChanged(const QList<int>& rows);
    // A read failed. A search pattern that is no regular expression (`patternError`) matches
    // nothing: the list is then empty. A fault of the database is told in the message bar and
    // the list keeps the rows it showed.
    void failed(const QString& error, bool patternError);
    // An answer came and the list shows it (after the signals above, or with no change at all).
    void answered();

protected:
    enum class Kind { Reload, Append };
    // One read: from the start or after the last row shown, for at most `limit` rows; `asked`
    // rows are selected (one more than `limit` when a further page may follow).
    struct Read {
        Kind kind = Kind::Reload;
        quint64 generation = 0;
        int limit = 0;
        int asked = 0;
    };

    // `table`: the table whose writes make the list read again.
    ListFeed(LocalDatabase& db, ReadWorker& reader, const QString& table, QObject* parent);

    // Reads the list from its start, for a new search or order; an older read still running is
    // cancelled and its answer never shows.
    void restart();
    // The most rows the list shows, with no page after them; 0 when every row can be reached.
    virtual int rowCap() const = 0;
    // Posts `read` to `reader`; its answer comes back to the UI thread with the read.
    virtual ReadWorker::CancelFlag post(ReadWorker& reader, const Read& read) = 0;
    virtual void clearRows() = 0;

    // For an answer: false when a newer read was asked since (the answer is dropped).
    bool settle(const Read& read);
    // Whether another page follows the rows read.
    void setMore(bool more) { m_more = more; }
    // A read that failed, then answered().
    void fail(const Read& read, const QString& error);

private:
    void read(Kind kind, int limit);
    int firstRows() const;

    LocalDatabase& m_db;
    ReadWorker& m_reader;
    QPointer<LiveQuery> m_watch;
    ReadWorker::CancelFlag m_running;
    quint64 m_generation = 0;
    bool m_more = false;
    bool m_busy = false;
    bool m_answered = false;
};

} // namespace velmo
