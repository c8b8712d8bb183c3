#pragma once

#include "db/RowFeed.h"

#include <QAbstractTableModel>

namespace velmo {

// A table model over a feed's lines: a mirror of them, told of each change so that only what
// changed is redrawn. A subclass says what each column shows.
template <FeedLine Line> class FeedTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Follows `feed` from now on (its lines as they are and every later change).
    void follow(const RowFeed<Line>* feed);
    const Line& lineAt(int row) const { return m_lines.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }

private:
    QList<Line> m_lines;
};

template <FeedLine Line> void FeedTableModel<Line>::follow(const RowFeed<Line>* feed)
{
    beginResetModel();
    m_lines = feed->lines();
    endResetModel();
    // The lists share their rows: taking the feed's list copies no line.
    connect(feed, &ListFeed::replaced, this, [this, feed] {
        beginResetModel();
        m_lines = feed->lines();
        endResetModel();
    });
    connect(feed, &ListFeed::appended, this, [this, feed](int first, int count) {
        beginInsertRows({}, first, first + count - 1);
        m_lines = feed->lines();
        endInsertRows();
    });
    connect(feed, &ListFeed::rowsChanged, this, [this, feed](const QList<int>& rows) {
        m_lines = feed->lines();
        for (int row : rows)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

} // namespace velmo
