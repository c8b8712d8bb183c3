/*
 * Shows one of three stacked pages and keeps the table page in step with a feed. follow() connects
 * the feed's signals: a replaced list goes through startRows(), which picks the page, while
 * further and changed rows are written in place by the caller's fillRow. That callback can fill
 * its cells with setText() and setActions(). The loading page is current only until the first
 * startRows(), as nothing here returns to it.
 */
#include "ListFrame.h"

#include "PageOnScroll.h"
#include "db/ListFeed.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

ListFrame::ListFrame(const QStringList& headings, const QString& emptyText, QWidget* parent)
    : QStackedWidget(parent), m_loading(new QWidget(this)), m_table(new QTableWidget(this)),
      m_empty(new QLabel(emptyText, this)), m_tableWhenEmpty(emptyText.isEmpty())
{
    auto* busy = new QProgressBar(m_loading);
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 makes the bar run without a percentage, as the time to the first result is
    // unknown.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(busy, 0, Qt::AlignCenter);

    m_table->setObjectName(QStringLiteral("table"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionsClickable(true);
    // Enter or Space on the focused cell does what a click on it does.
    m_table->installEventFilter(this);
    setHeadings(headings);

    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    addWidget(m_loading);
    addWidget(m_table);
    addWidget(m_empty);
    setCurrentWidget(m_loading);
}

bool ListFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_table->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && current.isValid()) {
            // Emitting the table's own signal lets one cellClicked handler serve mouse and
            // keyboard alike; returning true keeps the key from the table's own handling.
            emit m_table->cellClicked(current.row(), current.column());
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

void ListFrame::setHeadings(const QStringList& headings)
{
    // The count goes first, because labels are applied only to columns that exist.
    m_table->setColumnCount(int(headings.size()));
    m_table->setHorizontalHeaderLabels(headings);
}

void ListFrame::startRows(int rows)
{
    // Empties the cells but keeps the headings, so rows reused by the new list show nothing of the
    // former one.
    m_table->clearContents();
    m_table->setRowCount(rows);
    // The cast gives both branches one type, since a label and a table pointer do not convert to
    // each other.
    setCurrentWidget(rows == 0 && !m_tableWhenEmpty ? static_cast<QWidget*>(m_empty) : m_table);
}

bool ListFrame::isLoading() const { return currentWidget() == m_loading; }

void ListFrame::follow(ListFeed* feed, std::function<void(int row)> fillRow)
{
    // Each handler holds its own copy of fillRow, so what it captures must stay valid until this
    // frame or the feed is destroyed, which ends the connections.
    const auto fillAll = [this, feed, fillRow] {
        startRows(feed->rowCount());
        for (int row = 0; row < feed->rowCount(); ++row)
            fillRow(row);
    };
    connect(feed, &ListFeed::replaced, this, fillAll);
    // Earlier rows stay untouched: first 100 with count 50 makes 150 rows and fills 100 to 149.
    connect(feed, &ListFeed::appended, this, [this, fillRow](int first, int count) {
        m_table->setRowCount(first + count);
        for (int row = first; row < first + count; ++row)
            fillRow(row);
    });
    connect(feed, &ListFeed::rowsChanged, this, [fillRow](const QList<int>& rows) {
        for (int row : rows)
            fillRow(row);
    });
    // A first answer that changed nothing (no rows, or a failure) still ends the busy indicator.
    connect(feed, &ListFeed::answered, this, [this, fillAll] {
        // Once a list is shown, later answers must not refill it here; the other signals carry its
        // changes.
        if (isLoading())
            fillAll();
    });
    pageOnScroll(m_table, feed);
}

void ListFrame::setText(int row, int column, const QString& text)
{
    // The table owns the item and deletes the one it replaces, so a row can be written again
    // freely.
    auto* item = new QTableWidgetItem(text);
    // Enabled alone leaves the cell open to clicks and keyboard focus, but neither editable nor
    // selectable.
    item->setFlags(Qt::ItemIsEnabled);
    m_table->setItem(row, column, item);
}

void ListFrame::setActions(int row, int column, std::function<void()> onEdit, std::function<void()> onDelete)
{
    // Created without a parent because setCellWidget() hands it to the table; a second call for
    // the same cell replaces the buttons.
    auto* actions = new QWidget;
    // Named for screen readers, which otherwise meet an unnamed cell before its two buttons.
    const QTableWidgetItem* heading = m_table->horizontalHeaderItem(column);
    actions->setAccessibleName(heading ? heading->text() : QStringLiteral("Actions"));
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    if (onEdit) {
        auto* edit = new QToolButton(actions);
        edit->setObjectName(QStringLiteral("editButton_%1").arg(row));
        edit->setText(QStringLiteral("✎"));
        edit->setAccessibleName(QStringLiteral("Edit"));
        edit->setToolTip(QStringLiteral("Edit"));
        connect(edit, &QToolButton::clicked, this, std::move(onEdit));
        actionRow->addWidget(edit);
    }
    auto* remove = new QToolButton(actions);
    remove->setObjectName(QStringLiteral("deleteButton_%1").arg(row));
    remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    remove->setAccessibleName(QStringLiteral("Delete"));
    remove->setToolTip(QStringLiteral("Delete"));
    connect(remove, &QToolButton::clicked, this, std::move(onDelete));
    actionRow->addWidget(remove);
    actionRow->addStretch(1);
    m_table->setCellWidget(row, column, actions);
}

} // namespace velmo
