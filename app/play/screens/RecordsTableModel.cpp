/*
 * Maps the feed's record lines to cells and headings, and paints the small icons they use. data()
 * reads the lines from the base model, while headerData() puts an arrow on the column whose key
 * matches the one given to setSortIndicator(). No sorting happens here: the page passes the chosen
 * order to the feed and to this model separately, so both must be told of a change.
 */
#include "RecordsTableModel.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmo {
namespace {

QPixmap onlineIcon()
{
    // Painted on first use and then shared. A static inside the function also waits until the GUI
    // application exists, which a QPixmap requires.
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

// The heading's arrow for the sort direction, drawn once for the process: the style's own arrows
// are pictures decoded from files, which the first show of the page waited for.
QIcon sortArrow(bool descending)
{
    const auto draw = [](bool down) {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x75, 0x75, 0x75));
        QPainterPath triangle;
        if (down) {
            triangle.moveTo(3, 5.5);
            triangle.lineTo(13, 5.5);
            triangle.lineTo(8, 11.5);
        } else {
            triangle.moveTo(3, 11.5);
            triangle.lineTo(13, 11.5);
            triangle.lineTo(8, 5.5);
        }
        triangle.closeSubpath();
        painter.drawPath(triangle);
        // The painter must let go of the pixmap before the icon is made from it; its destructor
        // would run only after the return value was built.
        painter.end();
        return QIcon(p);
    };
    static const QIcon down = draw(true);
    static const QIcon up = draw(false);
    return descending ? down : up;
}

} // namespace

// The page ignores clicks on headings with an empty key, and headerData() compares these same keys
// to place the arrow.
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
    // Announces every heading, because the arrow may leave one column and appear on another.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RecordLine& r = lineAt(index.row());
    // A play that is not paused answers Unchecked, which draws an empty box; an invalid value
    // would draw no box at all.
    if (role == Qt::CheckStateRole && index.column() == Paused)
        return r.paused ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DecorationRole && index.column() == Online && r.online)
        return onlineIcon();
    // Row numbers are aligned right so that their digits line up.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (index.column() == Number ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole)
        return {};
    // The texts were made when the row was read: nothing is formatted while painting.
    switch (index.column()) {
    case Number:
        return index.row() + 1;
    case User:
        return r.user;
    case Console:
        return r.console;
    case Date:
        return r.date;
    case Purchased:
        return r.purchased;
    case Cost:
        return r.cost;
    case Started:
        return r.started;
    case Ended:
        return r.ended;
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
    // The test for an empty key is needed: columns that do not sort also have an empty key, so
    // before any order is set they would all match and show an arrow.
    if (role == Qt::DecorationRole && !m_sortKey.isEmpty() && sortKeyOf(section) == m_sortKey)
        return sortArrow(m_descending);
    if (role != Qt::DisplayRole)
        return {};
    // Indexed by section, so the order must follow the Column enum. The line breaks give two-line
    // headings.
    static const char* const headings[ColumnCount] = {" ", "Paused", "User", "Online\nUser", "Console", "Date",
        "Time\nPurchased", "Time\nCost", "Started\nTime", "End\nTime", "Timer"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headings[section]) : QVariant();
}

} // namespace velmo
