#pragma once

#include "shell/ShellPage.h"

class QLabel;
class QTableWidget;

namespace velmo {

// "Booked Console": the bookings customers made in the companion app, with a delete button each.
class BookedConsolesPage final : public ShellPage {
    Q_OBJECT
public:
    explicit BookedConsolesPage(AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // Shows the booking list as it is now.
    void redraw();

private:
    void openDelete(int row);

    QLabel* m_empty;
    QTableWidget* m_table;
};

// A booking's moment as the page shows it: hour and minute in US English with the zone's name.
QString bookedDateText(const class DocumentValue& date);

} // namespace velmo
