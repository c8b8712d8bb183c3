/*
 * Shows one shift's report and, while the shift is not closed, takes the counted cash and closes
 * it. Both the opening and a successful close go through refresh, which reads the shift from the
 * database and sets the title and the visible controls from what it finds. The dialog keeps no
 * copy of the shift's state, only its id.
 */
#include "ShiftDialog.h"

#include "ShiftReportView.h"
#include "books/Shifts.h"
#include "context/AppContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velmo {

ShiftDialog::ShiftDialog(AppContext& ctx, qint64 shiftId, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Shift"), parent), m_shiftId(shiftId), m_report(new ShiftReportView(this))
{
    setObjectName(QStringLiteral("shiftDialog"));
    body()->addWidget(m_report);
    m_counted = addField(QStringLiteral("countedCashField"), QStringLiteral("Counted Cash (GH₵)"));
    // Amounts as prices are typed: digits, a point and two decimals.
    m_counted->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,2})?")), m_counted));
    m_close = addButton(QStringLiteral("closeShiftButton"), QStringLiteral("Close Shift"));
    QPushButton* done = addCancelButton();
    done->setObjectName(QStringLiteral("doneButton"));
    done->setText(QStringLiteral("Done"));
    done->setAccessibleName(QStringLiteral("Done"));
    // Enter in the amount field acts as the Close Shift button.
    confirmOnEnter(m_counted, m_close);
    connect(m_close, &QPushButton::clicked, this, &ShiftDialog::closeShift);
    refresh();
}

void ShiftDialog::refresh()
{
    const Result<ShiftReport> report = Shifts(m_ctx.db(), m_ctx.clock()).report(m_shiftId);
    if (!report) {
        // What was shown stays; the cause is told.
        m_ctx.showErrorToast(this, QStringLiteral("The shift cannot be read: ") + report.error());
        // Leaves the title, field and button as they were, so a failed read after closing does not
        // blank the report.
        return;
    }
    m_report->showReport(*report);
    const bool counted = report->shift.closed();
    titleLabel()->setText(counted ? QStringLiteral("Shift of ") + report->shift.attendant
                                  : QStringLiteral("Close Shift of ") + report->shift.attendant);
    m_counted->setVisible(!counted);
    m_close->setVisible(!counted);
}

void ShiftDialog::closeShift()
{
    // The field's pattern also matches an empty text, so a missing count is caught here and not
    // passed on as an amount.
    if (m_counted->text().trimmed().isEmpty()) {
        m_ctx.showErrorToast(this, QStringLiteral("Enter the cash counted in the drawer"));
        return;
    }
    const Status closed = Shifts(m_ctx.db(), m_ctx.clock()).close(m_shiftId, m_counted->text());
    if (!closed) {
        m_ctx.showErrorToast(this, closed.error());
        return;
    }
    // Reads the shift back, so the difference appears and the field and button go away.
    refresh();
    m_ctx.showSuccessToast(this, QStringLiteral("Shift closed"));
}

} // namespace velmo
