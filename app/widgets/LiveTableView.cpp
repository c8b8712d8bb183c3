#include "LiveTableView.h"

#include "TextCellDelegate.h"

#include <QHeaderView>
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
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAccessibleName(emptyText);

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
    // visible cells no longer fit (measuring only those, not every row after each write).
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_stack->addWidget(busyHolder);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_table);
    m_stack->setCurrentIndex(0);
}

void LiveTableView::showResult(int rows)
{
    m_stack->setCurrentWidget(rows > 0 ? static_cast<QWidget*>(m_table) : m_empty);
    if (rows <= 0)
        return;
    if (!m_fitted) {
        m_fitted = true;
        m_table->resizeColumnsToContents();
        return;
    }
    widenToVisibleRows();
}

void LiveTableView::widenToVisibleRows()
{
    QAbstractItemModel* model = m_table->model();
    QHeaderView* header = m_table->horizontalHeader();
    const int first = std::max(0, m_table->rowAt(0));
    const int last = std::min(model->rowCount() - 1, first + std::max(1, m_table->viewport()->height() / std::max(1, m_table->verticalHeader()->defaultSectionSize())) + 1);
    // The last column stretches to the table's edge anyway.
    for (int c = 0; c + 1 < model->columnCount(); ++c) {
        int wanted = header->sectionSize(c);
        for (int r = first; r <= last; ++r)
            wanted = std::max(wanted, m_table->sizeHintForIndex(model->index(r, c)).width());
        if (wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}

} // namespace velmo
