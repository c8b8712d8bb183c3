#include "DeletedRecordsDialog.h"

#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "widgets/ListFrame.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

DeletedRecordsDialog::DeletedRecordsDialog(AppContext& ctx, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Deleted Records"));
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
    Query query = Query::filter(QStringLiteral("deleted = 1"))
                      .orderedBy(QStringLiteral("start_time"), true)
                      .limitedTo(kLimit);
    ctx.db().watch<RecordData>(query, this, [this](const Result<QList<RecordData>>& rows) {
        showRows(rows ? *rows : QList<RecordData>());
    });
}

void DeletedRecordsDialog::showRows(const QList<RecordData>& rows)
{
    m_list->startRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const RecordData& record = rows.at(r);
        m_list->setText(r, 0, QString::number(r + 1));
        m_list->setText(r, 1, record.user);
        m_list->setText(r, 2, record.uid.isEmpty() ? QString() : QStringLiteral("●"));
        if (!record.uid.isEmpty()) {
            m_list->table()->item(r, 2)->setForeground(QColor(0x4C, 0xAF, 0x50));
            m_list->table()->item(r, 2)->setToolTip(QStringLiteral("Online User"));
        }
        m_list->setText(r, 3, record.console);
        m_list->setText(r, 4, formatDate(record.timePurchased, DateFormat::Clock24));
        m_list->setText(r, 5, formatDate(record.startTime, DateFormat::YearMonthDayShort));
        m_list->setText(r, 6, formatDate(record.startTime, DateFormat::HourMinuteZone));
        m_list->setText(r, 7, formatDate(record.endTime, DateFormat::HourMinuteZone));
        m_list->setText(r, 8, record.timer);
    }
}

} // namespace velmo
