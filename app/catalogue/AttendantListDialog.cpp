#include "AttendantListDialog.h"

#include "AttendantDialogs.h"
#include "AttendantOperations.h"
#include "widgets/ListFrame.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "prefs/Preferences.h"
#include "context/AppContext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

AttendantListDialog::AttendantListDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Timers"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(720, 480);
    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Timers"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("addButton"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("Add New Timer"));
    add->setAccessibleName(QStringLiteral("Add New Timer"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(add);
    column->addLayout(titleRow);
    m_list = new ListFrame({QStringLiteral(" "), QStringLiteral("Active"), QStringLiteral("Name"),
                            QStringLiteral("Added Date"), QStringLiteral("Edit | Del")},
                           QStringLiteral("No Timer Added"), this);
    column->addWidget(m_list, 1);

    connect(add, &QToolButton::clicked, this, [this] { (new AddTimerDialog(m_ctx, this))->open(); });
    ctx.db().watch<TimerData>(AttendantOperations::listQuery(), this, [this](const Result<QList<TimerData>>& rows) {
        showRows(rows ? *rows : QList<TimerData>());
    });
}

void AttendantListDialog::showRows(const QList<TimerData>& rows)
{
    m_rows = rows;
    // Read on every rebuild, so the switches follow a log-in at once.
    const qint64 current = m_ctx.prefs().get(pref::timerID, qint64(-1));
    m_list->startRows(int(rows.size()));
    QTableWidget* table = m_list->table();
    for (int r = 0; r < rows.size(); ++r) {
        const TimerData& attendant = rows.at(r);
        const bool isCurrent = attendant.id == current;
        m_list->setText(r, 0, QString::number(r + 1));
        // Centred in its cell, so the switch's clickable area is where it is drawn.
        auto* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* active = new QCheckBox(cell);
        cellLayout->addWidget(active, 0, Qt::AlignCenter);
        active->setObjectName(QStringLiteral("activeSwitch_%1").arg(r));
        active->setAccessibleName(QStringLiteral("Active"));
        active->setChecked(isCurrent);
        connect(active, &QCheckBox::clicked, this, [this, active, attendant, isCurrent] {
            // The switch only moves when the list redraws after a log-in.
            active->setChecked(isCurrent);
            if (isCurrent)
                return;
            auto* login = new SwitchTimerLoginDialog(m_ctx, attendant, this);
            connect(login, &SwitchTimerLoginDialog::loggedIn, this, [this] { showRows(m_rows); });
            login->open();
        });
        table->setCellWidget(r, 1, cell);
        m_list->setText(r, 2, attendant.name);
        m_list->setText(r, 3, formatDate(attendant.addedDate, DateFormat::YearMonthDayLong));

        m_list->setActions(
            r, 4, [this, attendant] { (new ChangeTimerDialog(m_ctx, attendant.id, attendant.name, this))->open(); },
            [this, id = attendant.id] { (new DeleteTimerDialog(m_ctx, id, this))->open(); });
    }
}

} // namespace velmo
