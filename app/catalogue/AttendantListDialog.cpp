/*
 * Shows the attendants in a live table with a switch marking the one logged in, and opens the
 * dialogs that change them. The rows come from the database, while the mark comes from the
 * preferences, so a log-in needs its own redraw. A switch never changes the log-in by itself: it
 * springs back and opens a log-in dialog, whose success signal rebuilds the rows. Two title
 * buttons lead to the current shift and to the list of shifts.
 */
#include "AttendantListDialog.h"

#include "AttendantDialogs.h"
#include "AttendantOperations.h"
#include "books/Shifts.h"
#include "books/screens/ShiftDialog.h"
#include "books/screens/ShiftsDialog.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "prefs/Preferences.h"
#include "widgets/ListFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace velmo {

AttendantListDialog::AttendantListDialog(AppContext& ctx, QWidget* parent)
    : ListDialog(QStringLiteral("Timers"), QStringLiteral("Add New Timer"),
                 {QStringLiteral(" "), QStringLiteral("Active"), QStringLiteral("Name"), QStringLiteral("Added Date"),
                  QStringLiteral("Edit | Del")},
                 QStringLiteral("No Timer Added"), QSize(720, 480), parent),
      m_ctx(ctx)
{
    connect(addButton(), &QToolButton::clicked, this, [this] { (new AddAttendantDialog(m_ctx, this))->open(); });
    // Beside the switches that open shifts: closing the current one with its counted drawer, and
    // every shift's report.
    connect(addTitleButton(QStringLiteral("closeShiftButton"), QStringLiteral("Close Shift")), &QToolButton::clicked, this,
            [this] {
                // Looked up at the click, so it is the shift open at that moment. The result has
                // two layers: a failed read gives an error, and a read that finds no open shift
                // gives an empty optional.
                const auto current = Shifts(m_ctx.db(), m_ctx.clock()).current();
                if (!current)
                    m_ctx.showErrorToast(this, current.error());
                else if (!current->has_value())
                    m_ctx.showErrorToast(this, QStringLiteral("No shift is open: a shift opens when a timer logs in"));
                else
                    (new ShiftDialog(m_ctx, (*current)->id, this))->open();
            });
    connect(addTitleButton(QStringLiteral("shiftsButton"), QStringLiteral("Shifts")), &QToolButton::clicked, this,
            [this] { (new ShiftsDialog(m_ctx, this))->open(); });
    ctx.db().watch<TimerData>(AttendantOperations::listQuery(), this, [this](const Result<QList<TimerData>>& rows) {
        // A failed read empties the list.
        showRows(rows ? *rows : QList<TimerData>());
    });
}

void AttendantListDialog::showRows(const QList<TimerData>& rows)
{
    // Kept for the redraw after a log-in, which has no new query result to draw from.
    m_rows = rows;
    // Read on every rebuild, so the switches follow a log-in at once.
    const qint64 current = m_ctx.prefs().get(pref::timerID, qint64(-1));
    list()->startRows(int(rows.size()));
    QTableWidget* table = list()->table();
    for (int r = 0; r < rows.size(); ++r) {
        const TimerData& attendant = rows.at(r);
        // When the stored id is missing it reads as -1, which no listed attendant has, so every
        // switch is off.
        const bool isCurrent = attendant.id == current;
        list()->setText(r, 0, QString::number(r + 1));
        // Centred in its cell, so the switch's clickable area is where it is drawn.
        auto* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* active = new QCheckBox(cell);
        cellLayout->addWidget(active, 0, Qt::AlignCenter);
        active->setObjectName(QStringLiteral("activeSwitch_%1").arg(r));
        active->setAccessibleName(QStringLiteral("Active"));
        active->setChecked(isCurrent);
        // Any change of the switch (a click, a key, assistive technology's toggle) asks for a log-in.
        connect(active, &QCheckBox::toggled, this, [this, active, attendant, isCurrent] {
            // The switch only moves when the list redraws after a log-in.
            {
                // Without the blocker, putting the switch back would emit toggled again and run
                // this handler a second time.
                const QSignalBlocker quiet(active);
                active->setChecked(isCurrent);
            }
            // Turning off the current attendant's switch logs nobody out. With attendant 3 logged
            // in, toggling 3 stops here, while toggling 5 goes on to ask for the password of 5.
            if (isCurrent)
                return;
            // Its parent is the list and not the switch, because the rebuild after a log-in
            // replaces the switches.
            auto* login = new SwitchAttendantLoginDialog(m_ctx, attendant, this);
            connect(login, &SwitchAttendantLoginDialog::loggedIn, this, [this] { showRows(m_rows); });
            login->open();
        });
        table->setCellWidget(r, 1, cell);
        list()->setText(r, 2, attendant.name);
        list()->setText(r, 3, formatDate(attendant.addedDate, DateFormat::YearMonthDayLong));

        list()->setActions(
            r, 4, [this, attendant] { (new ChangeAttendantDialog(m_ctx, attendant.id, attendant.name, this))->open(); },
            [this, id = attendant.id] { (new DeleteAttendantDialog(m_ctx, id, this))->open(); });
    }
}

} // namespace velmo
