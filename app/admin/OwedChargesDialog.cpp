/*
 * Lists the owed portions of play, each with a button that charges it. A watch on the owed table
 * runs reload, which reads the whole list again and builds its rows afresh. A click goes to
 * charge, which works through the same OwedPortions object and reports the result in a toast. It
 * does not touch the rows itself, so the list changes only through the watch.
 */
#include "OwedChargesDialog.h"

#include "books/AttendantAtDesk.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "widgets/ListFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

OwedChargesDialog::OwedChargesDialog(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_owed(ctx.db(), ctx.account(), ctx.clock())
{
    setObjectName(QStringLiteral("owedChargesDialog"));
    setWindowTitle(QStringLiteral("Owed Charges"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(1000, 560);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Owed Charges"), this);
    title->setObjectName(QStringLiteral("owedChargesTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_list = new ListFrame(
        {QStringLiteral(" "), QStringLiteral("Date"), QStringLiteral("User"), QStringLiteral("Console"),
            QStringLiteral("Console\nType"), QStringLiteral("Time"), QStringLiteral("Reason"), QStringLiteral(" ")},
        QStringLiteral("Nothing Owed"), this);
    m_list->setObjectName(QStringLiteral("owedChargesList"));
    m_list->setAccessibleName(QStringLiteral("Owed Charges"));
    column->addWidget(m_list, 1);
    // Registered last, since reload needs m_list to exist. The constructor does not call reload
    // itself and leaves the filling to this watch.
    ctx.db().watchTable(QString::fromLatin1(OwedPortionData::kTable), this, [this] { reload(); });
}

void OwedChargesDialog::reload()
{
    const Result<QList<OwedPortionData>> owed = m_owed.listOwed();
    // When the read fails the list is emptied before the error is shown, so no rows or Charge
    // buttons from an earlier read stay behind.
    if (!owed) {
        m_list->startRows(0);
        m_ctx.showErrorToast(this, QStringLiteral("The owed charges cannot be read: ") + owed.error());
        return;
    }
    m_list->startRows(int(owed->size()));
    for (int r = 0; r < owed->size(); ++r) {
        const OwedPortionData& portion = owed->at(r);
        m_list->setText(r, 0, QString::number(r + 1));
        m_list->setText(r, 1, formatDate(portion.owedAt, DateFormat::DayMonthYearTime));
        m_list->setText(r, 2, portion.user);
        m_list->setText(r, 3, portion.console);
        m_list->setText(r, 4, portion.consoleType);
        const LocalFields time = portion.portion.local();
        // Both numbers are padded with zeros to two digits: hour 1 and minute 5 show as 01:05.
        m_list->setText(r, 5,
            QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0')));
        m_list->setText(r, 6, portion.reason);
        // Created without a parent because setCellWidget below hands it to the table, which then
        // owns it.
        auto* button = new QPushButton(QStringLiteral("Charge"));
        button->setObjectName(QStringLiteral("chargeButton_%1").arg(r));
        button->setAccessibleName(QStringLiteral("Charge %1 on %2").arg(portion.user, portion.console));
        // The id is copied because `portion` refers into the local result, which is gone by the
        // time of a click. Holding the id instead of the row number also ties the button to its
        // record, whatever position that has later.
        const qint64 id = portion.id;
        connect(button, &QPushButton::clicked, this, [this, id] { charge(id); });
        m_list->table()->setCellWidget(r, 7, button);
    }
}

void OwedChargesDialog::charge(qint64 owedId)
{
    // The attendant is looked up at the click, not when the dialog opens, so the charge carries
    // whoever is at the desk then.
    const Result<double> charged = m_owed.charge(owedId, attendantAtDesk(m_ctx.encrypted()));
    if (!charged) {
        m_ctx.showErrorToast(this, QStringLiteral("Not charged: ") + charged.error());
        return;
    }
    m_ctx.showSuccessToast(this, QStringLiteral("Charged GH₵ ") + decimalText(*charged));
}

} // namespace velmo
