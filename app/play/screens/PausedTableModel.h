#pragma once

#include "db/Query.h"
#include "db/Records.h"

#include <QAbstractTableModel>

namespace velmo {

// The paused play records matching the search text (a case-insensitive regular expression on the
// customer name; empty matches all), the most recently paused first.
Query pausedRecordsQuery(const QString& search);

// The rows of the Paused Time page: number, customer, the console it was paused on, when it was
// paused, the time left, a ticked box that resumes it, and the attendant.
class PausedTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Name, Console, Date, Remaining, Paused, Timer, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setRecords(QList<RecordData> records);
    const RecordData& recordAt(int row) const { return m_records.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RecordData> m_records;
};

} // namespace velmo
