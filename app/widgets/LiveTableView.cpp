#include "LiveTableView.h"

#include "TextCellDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

LiveTableView::LiveTableView(QAbstractItemModel* model, const QString& emptyText, QWidget* parent)
    : QWidget(parent), m_table(new QTableView(this)), m_empty(new QLabel(emptyText, this)), m_stack(new QStackedLayout(this))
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
    m_table->setItemDelegate(new TextCellDelegate(m_table));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Columns are fitted to their contents at the first result; later results widen a column whose
    // new or changed cells on screen no longer fit (measuring only those, not every row after each write).
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_notedAll = true;
        m_noted.clear();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { noteRows(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            noteRows(topLeft.row(), bottomRight.row());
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

void LiveTableView::noteRows(int first, int last)
{
    if (!m_notedAll)
        m_noted.append({first, last});
}

void LiveTableView::showResult(int rows)
{
    m_stack->setCurrentWidget(rows > 0 ? static_cast<QWidget*>(m_table) : m_empty);
    if (rows > 0 && !m_fitted) {
        m_fitted = true;
        m_table->resizeColumnsToContents();
    } else if (rows > 0) {
        widenToNotedRows();
    }
    m_notedAll = false;
    m_noted.clear();
}

void LiveTableView::widenToNotedRows()
{
    QAbstractItemModel* model = m_table->model();
    QHeaderView* header = m_table->horizontalHeader();
    // The rows on screen: only those can show a text cut short.
    const int rowHeight = std::max(1, m_table->verticalHeader()->defaultSectionSize());
    const int top = std::max(0, m_table->rowAt(0));
    const int bottom
        = std::min(model->rowCount() - 1, top + std::max(1, m_table->viewport()->height() / rowHeight) + 1);
    QList<std::pair<int, int>> ranges;
    if (m_notedAll) {
        ranges.append({top, bottom});
    } else {
        for (const auto& [first, last] : std::as_const(m_noted))
            if (last >= top && first <= bottom)
                ranges.append({std::max(first, top), std::min(last, bottom)});
    }
    if (ranges.isEmpty())
        return;
    // The last column stretches to the table's edge anyway.
    for (int c = 0; c + 1 < model->columnCount(); ++c) {
        int wanted = header->sectionSize(c);
        for (const auto& [first, last] : std::as_const(ranges))
            for (int r = first; r <= last; ++r)
                wanted = std::max(wanted, m_table->sizeHintForIndex(model->index(r, c)).width());
        if (wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}

} // namespace velmo
