#pragma once

#include "db/Records.h"

#include <QAbstractTableModel>

namespace velmo {

// The rows of the records page, in display order, with the columns and formats the page shows.
class RecordsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Paused, User, Online, Console, Date, Purchased, Cost, Started, Ended, Timer, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setRecords(QList<RecordData> records);
    // The sort key of a column, empty when the column does not sort.
    static QString sortKeyOf(int column);
    void setSortIndicator(const QString& sortKey, bool descending);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RecordData> m_records;
    QString m_sortKey;
    bool m_descending = true;
};

} // namespace velmo
