/*
 * Maps the paused-play lines held by the base model to table cells and headings. Rows come from
 * rowCount() and lineAt() of the base, and the code here only picks a value for a column and role.
 */
#include "PausedTableModel.h"

namespace velmo {

int PausedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PausedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PausedLine& r = lineAt(index.row());
    // Each line in this list is a paused play, so the box is ticked without asking the line. It
    // has no display text, so assistive technology is given a name for it instead.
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
        return r.date;
    case Remaining:
        return r.remaining;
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
    // Indexed by section, so the headings must stay in the order of the Column enum.
    static const char* const headings[ColumnCount]
        = {" ", "Name", "Previous Consoles", "Date", "Time Remaining", "Time Paused", "Timer"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section]) : QVariant();
}

} // namespace velmo
