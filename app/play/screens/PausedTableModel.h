#pragma once

#include "play/PausedFeed.h"
#include "widgets/FeedTableModel.h"

namespace velmo {

// The rows of the Paused Time page: number, customer, the console it was paused on, when it was
// paused, the time left, a ticked box that resumes it, and the attendant.
class PausedTableModel final : public FeedTableModel<PausedLine> {
    Q_OBJECT
public:
    enum Column { Number, Name, Console, Date, Remaining, Paused, Timer, ColumnCount };

    using FeedTableModel::FeedTableModel;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace velmo
