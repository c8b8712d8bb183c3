/*
 * Fills a table of shifts from a live query and rebuilds all its rows each time the query delivers
 * a result. The place of a shift in that result gives both its table row and the number shown
 * beside it. Each row ends in a button that opens the report of its own shift by id.
 */
#include "ShiftsDialog.h"

#include "ShiftDialog.h"
#include "ShiftReportView.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "widgets/ListFrame.h"

#include <QTableWidget>
#include <QToolButton>

namespace velmo {

ShiftsDialog::ShiftsDialog(AppContext& ctx, QWidget* parent)
    : ListDialog(QStringLiteral("Shifts"), QString(),
        {QStringLiteral(" "), QStringLiteral("Attendant"), QStringLiteral("Opened"), QStringLiteral("Ended"),
            QStringLiteral("Status"), QStringLiteral("Counted Cash"), QStringLiteral("Report")},
        QStringLiteral("No Shift Yet"), QSize(900, 520), parent),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("shiftsDialog"));
    addButton()->hide(); // shifts open by logging in
    // The id settles the order of shifts with the same opened_at, so they don't trade places
    // between refreshes. A failed read is passed over and leaves the rows already shown.
    ctx.db().watch<ShiftData>(
        Query::all().orderedBy(QStringLiteral("opened_at"), true).orderedBy(QStringLiteral("id"), true), this,
        [this](const Result<QList<ShiftData>>& rows) {
            if (rows)
                showRows(*rows);
        });
}

void ShiftsDialog::showRows(const QList<ShiftData>& rows)
{
    list()->startRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ShiftData& shift = rows.at(r);
        list()->setText(r, 0, QString::number(r + 1));
        list()->setText(r, 1, shift.attendant);
        list()->setText(r, 2, formatDate(shift.openedAt, DateFormat::DayMonthYearTime));
        list()->setText(
            r, 3, shift.current() ? QStringLiteral("—") : formatDate(shift.endedAt, DateFormat::DayMonthYearTime));
        // Closed is tested before current, so a shift that is both reads "Closed". One that has
        // ended without a count is neither and reads "Open, not counted".
        list()->setText(r, 4,
            shift.closed()        ? QStringLiteral("Closed")
                : shift.current() ? QStringLiteral("Current")
                                  : QStringLiteral("Open, not counted"));
        list()->setText(r, 5, shift.closed() ? ShiftReportView::money(shift.countedCash) : QStringLiteral("—"));
        auto* open = new QToolButton;
        open->setObjectName(QStringLiteral("openShift_%1").arg(r));
        open->setText(QStringLiteral("Open"));
        open->setAccessibleName(QStringLiteral("Open"));
        // The id is copied into the handler because `shift` refers into a list that may be gone
        // when the button is clicked.
        connect(
            open, &QToolButton::clicked, this, [this, id = shift.id] { (new ShiftDialog(m_ctx, id, this))->open(); });
        list()->table()->setCellWidget(r, 6, open);
    }
}

} // namespace velmo
