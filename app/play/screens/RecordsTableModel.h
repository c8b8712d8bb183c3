#pragma once

#include "play/RecordsFeed.h"

#include <QAbstractTableModel>

namespace velmo {

// The rows of the records page, in display order, as its feed reads them: a mirror of the feed's
// lines, told of each change so that only what changed is redrawn.
class RecordsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Paused, User, Online, Console, Date, Purchased, Cost, Started, Ended, Timer, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    // Follows `feed` from now on (its lines as they are and every later change).
    void follow(const RecordsFeed* feed);
    // The sort key of a column, empty when the column does not sort.
    static QString sortKeyOf(int column);
    void setSortIndicator(const QString& sortKey, bool descending);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RecordLine> m_lines;
    QString m_sortKey;
    bool m_descending = true;
};

} // namespace velmo
