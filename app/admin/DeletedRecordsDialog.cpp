/*
 * Shows the deleted records of a feed in a modal list. The constructor builds the list and the
 * feed and joins them with follow, whose callback fills one row by its index in the feed's lines.
 * The cell texts come ready made in the lines, so filling a row only places them.
 */
#include "DeletedRecordsDialog.h"

#include "context/AppContext.h"
#include "widgets/ListFrame.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

DeletedRecordsDialog::DeletedRecordsDialog(AppContext& ctx, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Deleted Records"));
    // Closing deletes the dialog together with its children, the list and the feed, so it has to
    // be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(1000, 560);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Deleted Records"), this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_list = new ListFrame({QStringLiteral("ID"), QStringLiteral("User"), QStringLiteral("Online\nUser"),
                            QStringLiteral("Console"), QStringLiteral("Time\nSet"), QStringLiteral("Date"),
                            QStringLiteral("Created\nDate"), QStringLiteral("Deleted\nDate"), QStringLiteral("Timer")},
                           QStringLiteral("No Record Added"), this);
    column->addWidget(m_list, 1);
    m_feed = new DeletedRecordsFeed(ctx.db(), ctx.reader(), this);
    // The feed must be assigned before this call, because the callback reads its lines through
    // m_feed.
    m_list->follow(m_feed, [this](int row) { fillRow(row); });
}

void DeletedRecordsDialog::fillRow(int r)
{
    const DeletedLine& record = m_feed->lines().at(r);
    // The ID column shows the position in the list, not the record's id: row 0 reads 1.
    m_list->setText(r, 0, QString::number(r + 1));
    m_list->setText(r, 1, record.user);
    m_list->setText(r, 2, record.online ? QStringLiteral("●") : QString());
    if (record.online) {
        // Relies on the setText above having put an item in the cell: QTableWidget::item returns
        // null for a cell without one.
        m_list->table()->item(r, 2)->setForeground(QColor(0x4C, 0xAF, 0x50));
        m_list->table()->item(r, 2)->setToolTip(QStringLiteral("Online User"));
    }
    m_list->setText(r, 3, record.console);
    m_list->setText(r, 4, record.timeSet);
    m_list->setText(r, 5, record.date);
    m_list->setText(r, 6, record.created);
    m_list->setText(r, 7, record.deleted);
    m_list->setText(r, 8, record.timer);
}

} // namespace velmo
