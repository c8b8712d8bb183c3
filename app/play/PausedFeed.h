#pragma once

#include "db/RowFeed.h"

namespace velmo {

// One row of the Paused Time page with its cell texts, made when the row is read (off the UI thread).
struct PausedLine {
    qint64 id = 0;
    QString user;
    QString console; // the console the play was paused on
    QString date; // when it was paused
    QString remaining;
    QString timer;
    sql::Value endValue; // end_time as stored: the row's place in the order

    bool operator==(const PausedLine&) const = default;
    static PausedLine fromRow(const sql::Statement& st, const PausedLine* before);
};

// One select of the paused plays matching `search` (a case-insensitive regular expression on the
// customer name, trimmed; empty matches all), the most recently paused first: at most `limit`
// rows, after `after` when given.
PageQuery pausedPageQuery(const QString& search, const PausedLine* after, int limit);

// The paused plays, read on the reading connection a page at a time, and read again after every
// write to the records (a play paused or resumed appears or leaves). A new search cancels the older one.
class PausedFeed final : public RowFeed<PausedLine> {
    Q_OBJECT
public:
    PausedFeed(LocalDatabase& db, ReadWorker& reader, QObject* parent = nullptr);

    const QString& search() const { return m_search; }
    void setSearch(const QString& search);

private:
    int rowCap() const override { return 0; }
    PageQuery pageQuery(const PausedLine* after, int limit) const override;

    QString m_search;
};

} // namespace velmo
