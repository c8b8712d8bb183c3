#pragma once

#include "cloud/DocumentValue.h"
#include "shell/ShellPage.h"

class QLabel;
class QTableWidget;

namespace velmo {

// "Booked Console": the bookings customers made in the companion app, with a delete button each. It
// follows the booking list as hub snapshots and deletions change it; each delete button holds its
// booking's value, so a row that moved never opens another booking.
class BookedConsolesPage final : public ShellPage {
    Q_OBJECT
public:
    explicit BookedConsolesPage(AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // Shows the booking list as it is now.
    void redraw();

private:
    void openDelete(const DocumentValue& booking);

    QLabel* m_empty;
    QTableWidget* m_table;
};

// A booking's moment as the page shows it: hour and minute in US English with the zone's name.
QString bookedDateText(const DocumentValue& date);

} // namespace velmo
