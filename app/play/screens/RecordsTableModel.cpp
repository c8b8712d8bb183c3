#include "RecordsTableModel.h"

#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "play/RecordsQuery.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

namespace velmo {
namespace {

QPixmap onlineIcon()
{
    static const QPixmap icon = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x43, 0xa0, 0x47));
        painter.drawEllipse(QRectF(4.5, 1, 7, 7));
        painter.drawRoundedRect(QRectF(1.5, 9, 13, 7), 3.5, 3.5);
        return p;
    }();
    return icon;
}

} // namespace

void RecordsTableModel::setRecords(QList<RecordData> records)
{
    // A write usually changes one row in place: then only that row is redrawn, not the whole table.
    const bool sameRows = records.size() == m_records.size()
        && std::equal(records.cbegin(), records.cend(), m_records.cbegin(),
                      [](const RecordData& a, const RecordData& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i) == m_records.at(i))
            continue;
        m_records[i] = records.at(i);
        emit dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
    }
}

QString RecordsTableModel::sortKeyOf(int column)
{
    switch (column) {
    case User:
        return QStringLiteral("sort-record-user");
    case Console:
        return QStringLiteral("sort-record-console");
    case Date:
        return QStringLiteral("sort-record-startTime");
    case Timer:
        return QStringLiteral("sort-record-timer");
    default:
        return {};
    }
}

void RecordsTableModel::setSortIndicator(const QString& sortKey, bool descending)
{
    m_sortKey = sortKey;
    m_descending = descending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int RecordsTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_records.size()); }

int RecordsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const RecordData& r = m_records.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == Paused)
        return r.timePaused ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DecorationRole && index.column() == Online && !r.uid.isEmpty())
        return onlineIcon();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (index.column() == Number ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        return index.row() + 1;
    case User:
        return r.user;
    case Console:
        return r.console;
    case Date:
        return formatDate(r.startTime, DateFormat::YearMonthDayShort);
    case Purchased:
        return formatDate(billedDuration(r.timePurchased), DateFormat::HourMinuteSecond);
    case Cost:
        return QStringLiteral("GH₵ ") + decimalText(r.timeCost);
    case Started:
        return formatDate(r.startTime, DateFormat::HourMinuteZone);
    case Ended:
        return formatDate(r.endTime, DateFormat::HourMinuteZone);
    case Timer:
        return r.timer;
    default:
        return {};
    }
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DecorationRole && !m_sortKey.isEmpty() && sortKeyOf(section) == m_sortKey)
        return QApplication::style()->standardIcon(m_descending ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp);
    if (role != Qt::DisplayRole)
        return {};
    static const char* const headings[ColumnCount] = {" ",          "Paused",         "User",           "Online\nUser",
                                                      "Console",    "Date",           "Time\nPurchased", "Time\nCost",
                                                      "Started\nTime", "End\nTime",    "Timer"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headings[section]) : QVariant();
}

} // namespace velmo
