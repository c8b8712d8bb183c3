#pragma once

#include "play/RecordsFeed.h"
#include "widgets/FeedTableModel.h"

#include <QIcon>

namespace velmo {

// The rows of the records page, in display order, as its feed reads them.
class RecordsTableModel final : public FeedTableModel<RecordLine> {
    Q_OBJECT
public:
    enum Column { Number, Paused, User, Online, Console, Date, Purchased, Cost, Started, Ended, Timer, ColumnCount };

    using FeedTableModel::FeedTableModel;
    // The sort key of a column, empty when the column does not sort.
    static QString sortKeyOf(int column);
    void setSortIndicator(const QString& sortKey, bool descending);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString m_sortKey;
    // The arrows of the sort direction, made once: a heading is asked for its icon at every paint.
    mutable QIcon m_upArrow;
    mutable QIcon m_downArrow;
    bool m_descending = true;
};

} // namespace velmo
