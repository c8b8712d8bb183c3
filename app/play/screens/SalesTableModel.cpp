/*
 * Holds the list of days and shows each as a numbered row with its date and takings. setDays()
 * replaces the whole list, and the other methods only read it.
 */
#include "SalesTableModel.h"

namespace velmo {

void SalesTableModel::setDays(QList<FinancialData> days)
{
    // The list may change only between these two calls, so that views drop their old indexes and
    // read the rows afresh.
    beginResetModel();
    m_days = std::move(days);
    endResetModel();
}

int SalesTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_days.size()); }

int SalesTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant SalesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_days.size() || role != Qt::DisplayRole)
        return {};
    const FinancialData& day = m_days.at(index.row());
    switch (index.column()) {
    case 0:
        // The number is the row's position, counted from 1, and not the record's own id, although
        // the heading says "ID".
        return index.row() + 1;
    case 1:
        return day.date;
    default:
        return QStringLiteral("GH₵ ") + day.money;
    }
}

QVariant SalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("ID");
    case 1:
        return QStringLiteral("Date");
    default:
        return QStringLiteral("Sales");
    }
}

} // namespace velmo
