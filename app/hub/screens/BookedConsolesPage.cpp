/*
 * Shows the booking list as a table, or a centred notice when the list is empty. The page keeps no
 * copy of the list: redraw() reads it from the context each time and rebuilds every row. It runs
 * once from the constructor, then on each bookingsChanged broadcast and whenever a delete dialog
 * reports back. A row's button leads through openDelete() to that dialog, which does the password
 * check and the deletion.
 */
#include "BookedConsolesPage.h"

#include "BookingDeleteDialog.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "shell/Routes.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

// A value that is not a timestamp gives an empty cell. The locale is fixed so that AM/PM does not
// follow the desktop's language; 15:05 local time reads "3:05 PM" followed by the zone's
// abbreviation.
QString bookedDateText(const DocumentValue& date)
{
    if (!date.isTimestamp())
        return {};
    const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    return usEnglish.toString(date.toDateTime().toLocalTime(), QStringLiteral("h:mm AP t"));
}

BookedConsolesPage::BookedConsolesPage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::booked, parent), m_empty(new QLabel(QStringLiteral("No User Has Booked"), this)),
      m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("bookedConsolesPage"));
    auto* title = new QLabel(QStringLiteral("Booked Console"), this);
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", QStringLiteral("title"));
    contentLayout()->addWidget(title);

    m_empty->setObjectName(QStringLiteral("noBookings"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setProperty("role", QStringLiteral("subtitle"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The notice and the table both get stretch 1; redraw() shows just one of them, and that one
    // fills the page.
    contentLayout()->addWidget(m_empty, 1);

    m_table->setObjectName(QStringLiteral("bookingsTable"));
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Console"),
                                        QStringLiteral("Booked Date"), QStringLiteral("Del")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setAccessibleName(QStringLiteral("Bookings"));
    contentLayout()->addWidget(m_table, 1);
    connect(&ctx.broadcasts(), &Broadcasts::bookingsChanged, this, &BookedConsolesPage::redraw);
    // The signal only reports later changes, so the bookings already in the list are drawn here.
    redraw();
}

void BookedConsolesPage::redraw()
{
    const BookingList& bookings = ctx().bookings();
    m_empty->setVisible(bookings.isEmpty());
    m_table->setVisible(!bookings.isEmpty());
    // Shrinking drops the surplus rows with their items and buttons; the rows that stay get new
    // ones below.
    m_table->setRowCount(int(bookings.size()));
    for (int row = 0; row < bookings.size(); ++row) {
        const DocumentValue& booking = bookings[row];
        // The order must match the header labels: these four fill columns 0 to 3, and the button
        // goes into column 4. The ID is the row's position counted from 0, so it changes when an
        // earlier booking goes.
        const QStringList cells {QString::number(row), booking.value(QStringLiteral("name")).toString(),
                                 booking.value(QStringLiteral("console")).toString(),
                                 bookedDateText(booking.value(QStringLiteral("date")))};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignCenter);
            // The table owns the item and deletes the one it replaces.
            m_table->setItem(row, column, item);
        }
        auto* remove = new QToolButton(m_table);
        remove->setObjectName(QStringLiteral("deleteBooking%1").arg(row));
        remove->setIcon(icons::icon(u"play-delete", QColor(0xE5, 0x39, 0x35), 20));
        remove->setAccessibleName(QStringLiteral("Delete booking of ") + cells[1]);
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, booking] { openDelete(booking); });
        m_table->setCellWidget(row, 4, remove);
    }
}

void BookedConsolesPage::openDelete(const DocumentValue& booking)
{
    auto* dialog = new BookingDeleteDialog(
        ctx(), booking, [this] { redraw(); }, this);
    dialog->open();
}

} // namespace velmo
