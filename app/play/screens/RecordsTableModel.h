#pragma once

#include "play/RecordsFeed.h"
#include "widgets/FeedTableModel.h"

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
    bool m_descending = true;
};

} // namespace velmo
