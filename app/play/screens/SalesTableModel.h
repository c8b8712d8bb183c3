#pragma once

#include "db/Records.h"

#include <QAbstractTableModel>

namespace velmo {

// The rows of the sales page: a running number, the day, and "GH₵ " with the day's total.
class SalesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setDays(QList<FinancialData> days);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<FinancialData> m_days;
};

} // namespace velmo
