/*
 * Wraps a table over the caller's model and widens its columns while measuring as few rows as it
 * can. The model's signals keep one flag per row in m_measured in step with inserts, removals and
 * changes. showResult() chooses the page, fits the columns once and then calls
 * widenToRowsOnScreen(), which scrolling calls too. That function measures just the rows in view
 * whose flag is unset, so the flags must match the model's row count before it indexes them.
 */
#include "LiveTableView.h"

#include "TextCellDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

LiveTableView::LiveTableView(QAbstractItemModel* model, const QString& emptyText, QWidget* parent)
    : QWidget(parent), m_table(new QTableView(this)), m_empty(new QLabel(emptyText, this)),
      m_stack(new QStackedLayout(this))
{
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(240);
    auto* busyHolder = new QWidget(this);
    auto* busyLayout = new QVBoxLayout(busyHolder);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);

    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);

    m_table->setObjectName(QStringLiteral("table"));
    m_table->setModel(model);
    // A view does not own its delegate, so the table is made the delegate's parent to delete it.
    m_table->setItemDelegate(new TextCellDelegate(m_table));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Columns are fitted to the rows on screen at the first result; later, a row is measured when
    // it first shows or after it changed, and widens a column it no longer fits. Measuring every
    // row after each write (or every row of the page at its first show) stalled the desk.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Precision 0 makes resizeColumnsToContents() look at the visible rows alone, which
    // showResult() counts on when it marks them as measured.
    m_table->horizontalHeader()->setResizeContentsPrecision(0);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // After a reset or a new order a flag no longer belongs to a known row, so all are dropped and
    // the next showResult() starts them unset.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_measured.clear(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_measured.clear(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& under, int first, int last) {
        // Top-level rows only. With first 2 and last 4, three unset flags go in at index 2 and the
        // old flag 2 moves to 5. Flags too short for the position are left for showResult() to
        // rebuild.
        if (!under.isValid() && first <= int(m_measured.size()))
            m_measured.insert(m_measured.begin() + first, std::size_t(last - first + 1), false);
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& under, int first, int last) {
        // The signal's last row is inclusive but erase() stops before its end, hence the + 1:
        // first 2 and last 4 remove three flags.
        if (!under.isValid() && last < int(m_measured.size()))
            m_measured.erase(m_measured.begin() + first, m_measured.begin() + last + 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // A change in one cell unsets the flag of its whole row; the size check matters while
            // the flags are shorter than the model.
            for (int r = std::max(0, topLeft.row()); r <= bottomRight.row() && r < int(m_measured.size()); ++r)
                m_measured[std::size_t(r)] = false;
        });
    // Rows that scroll into view are measured as they come.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_fitted && m_stack->currentWidget() == m_table)
            widenToRowsOnScreen();
    });

    // Enter or Space on the focused cell does what a click on it does.
    m_table->installEventFilter(this);

    m_stack->addWidget(busyHolder);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_table);
    m_stack->setCurrentIndex(0);
}

bool LiveTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_table->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && current.isValid()) {
            emit m_table->clicked(current);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::pair<int, int> LiveTableView::rowsOnScreen() const
{
    const int rows = m_table->model()->rowCount();
    const int rowHeight = std::max(1, m_table->verticalHeader()->defaultSectionSize());
    // rowAt() gives -1 when no row lies there, which counts as row 0 here.
    const int top = std::max(0, m_table->rowAt(0));
    // Estimated from the default row height, with one row more for a partly visible one: top 20, a
    // viewport of 300 and rows of 30 give 20 + 10 + 1 = 31, capped at the last row. An empty model
    // gives -1, so loops over the range do not run.
    const int bottom = std::min(rows - 1, top + std::max(1, m_table->viewport()->height() / rowHeight) + 1);
    return {top, bottom};
}

void LiveTableView::showResult(int rows)
{
    m_stack->setCurrentWidget(rows > 0 ? static_cast<QWidget*>(m_table) : m_empty);
    // Rebuilds the flags only when the counts differ; otherwise rows already measured keep their
    // flags and cost nothing at this result.
    if (int(m_measured.size()) != m_table->model()->rowCount())
        m_measured.assign(std::size_t(m_table->model()->rowCount()), false);
    if (rows <= 0)
        return;
    if (!m_fitted) {
        m_fitted = true;
        // The headings and the rows on screen (the header's contents precision).
        m_table->resizeColumnsToContents();
        // The fit above has just measured these rows, so marking them spares the call below from
        // doing it again.
        const auto [top, bottom] = rowsOnScreen();
        for (int r = top; r <= bottom; ++r)
            m_measured[std::size_t(r)] = true;
    }
    widenToRowsOnScreen();
}

void LiveTableView::widenToRowsOnScreen()
{
    QAbstractItemModel* model = m_table->model();
    if (int(m_measured.size()) != model->rowCount())
        return; // a change whose result has not come yet
    const auto [top, bottom] = rowsOnScreen();
    QList<int> rows;
    for (int r = top; r <= bottom; ++r) {
        if (!m_measured[std::size_t(r)]) {
            // One flag stands for all columns of the row, which are measured together below.
            m_measured[std::size_t(r)] = true;
            rows.append(r);
        }
    }
    if (rows.isEmpty())
        return;
    QHeaderView* header = m_table->horizontalHeader();
    // The last column stretches to the table's edge anyway.
    for (int c = 0; c + 1 < model->columnCount(); ++c) {
        // Starting from the present width means a column only grows: at 120, hints of 90 and 150
        // make it 150, while 90 and 110 leave it alone.
        int wanted = header->sectionSize(c);
        for (int r : std::as_const(rows))
            wanted = std::max(wanted, m_table->sizeHintForIndex(model->index(r, c)).width());
        if (wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}

} // namespace velmo
