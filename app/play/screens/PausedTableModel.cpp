#include "PausedTableModel.h"

#include "core/DateFormats.h"

namespace velmo {

Query pausedRecordsQuery(const QString& search)
{
    const QString pattern = search.trimmed();
    Query q = pattern.isEmpty() ? Query::filter(QStringLiteral("time_paused = 1"))
                                : Query::filter(QStringLiteral("time_paused = 1 AND user REGEXP ?"), {pattern});
    q.orderedBy(QStringLiteral("end_time"), true);
    return q;
}

void PausedTableModel::setRecords(QList<RecordData> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int PausedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int PausedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PausedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const RecordData& r = m_records.at(index.row());
    if (index.column() == Paused) {
        if (role == Qt::CheckStateRole)
            return Qt::Checked;
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Time Paused");
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Number:
        return QString::number(index.row() + 1);
    case Name:
        return r.user;
    case Console:
        return r.console;
    case Date:
        return formatDate(r.endTime, DateFormat::DayMonthYearTime);
    case Remaining:
        return formatDate(r.timeRemaining, DateFormat::HourMinuteSecond);
    case Timer:
        return r.timer;
    default:
        return {};
    }
}

QVariant PausedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headings[ColumnCount]
        = {" ", "Name", "Previous Consoles", "Date", "Time Remaining", "Time Paused", "Timer"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section]) : QVariant();
}

} // namespace velmo
