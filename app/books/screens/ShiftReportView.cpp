/*
 * Lays a shift's report out as named lines of text above two tables of takings, by console and by
 * hour. The constructor creates the lines once and files each label under its heading; showReport
 * and value then find them by that same text. A heading is therefore a key as well as a caption.
 */
#include "ShiftReportView.h"

#include "core/DateFormats.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {
namespace {

// Starts with no rows and two stretched columns, the label under the given heading and the amount
// under Takings. The cells can be neither edited nor selected.
QTableWidget* shareTable(const QString& objectName, const QString& heading, QWidget* parent)
{
    auto* table = new QTableWidget(0, 2, parent);
    table->setObjectName(objectName);
    table->setAccessibleName(heading);
    table->setHorizontalHeaderLabels({heading, QStringLiteral("Takings")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setMinimumHeight(120);
    return table;
}

// Setting the row count drops surplus rows of an earlier report, and both cells of each remaining
// row are replaced, so nothing old is left.
void fill(QTableWidget* table, const QList<ShiftReport::Share>& shares)
{
    table->setRowCount(int(shares.size()));
    for (int r = 0; r < shares.size(); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(shares.at(r).label));
        table->setItem(r, 1, new QTableWidgetItem(ShiftReportView::money(shares.at(r).amount)));
    }
}

} // namespace

// The headings added here must include each one that showReport sets, since it uses the labels it
// looks up unchecked.
ShiftReportView::ShiftReportView(QWidget* parent)
    : QWidget(parent), m_lines(new QFormLayout), m_difference(nullptr),
      m_byConsole(shareTable(QStringLiteral("byConsole"), QStringLiteral("Console"), this)),
      m_byHour(shareTable(QStringLiteral("byHour"), QStringLiteral("Hour"), this))
{
    setObjectName(QStringLiteral("shiftReport"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_lines);
    for (const char* line : {"Attendant", "Opened", "Ended", "Status", "Plays Sold", "Hours Sold", "Takings",
             "Payments Received", "Credit Given", "Opening Float", "Expected Cash", "Counted Cash"})
        addLine(QString::fromLatin1(line));
    // Kept apart as well as in m_values, because showReport changes the style of this line and not
    // just its text.
    m_difference = addLine(QStringLiteral("Difference"));
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_byConsole);
    tables->addWidget(m_byHour);
    column->addLayout(tables, 1);
}

// The object name is the heading without spaces, so "Hours Sold" becomes "lineHoursSold". The
// heading is copied first because remove() works in place.
QLabel* ShiftReportView::addLine(const QString& line)
{
    auto* value = new QLabel(this);
    value->setObjectName(QStringLiteral("line") + QString(line).remove(QLatin1Char(' ')));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->addRow(line, value);
    m_values.insert(line, value);
    return value;
}

QString ShiftReportView::money(double amount)
{
    return QStringLiteral("GH₵ ") + QString::number(amount, 'f', 2);
}

// Gives the text as shown, or an empty string for a heading that was never added.
QString ShiftReportView::value(const QString& line) const
{
    const QLabel* label = m_values.value(line);
    return label ? label->text() : QString();
}

void ShiftReportView::showReport(const ShiftReport& report)
{
    const ShiftData& shift = report.shift;
    auto set = [this](const QString& line, const QString& text) {
        QLabel* label = m_values.value(line);
        label->setText(text);
        // The accessible name repeats the heading, so a screen reader says what the figure is and
        // not the bare figure.
        label->setAccessibleName(line + QStringLiteral(": ") + text);
    };
    set(QStringLiteral("Attendant"), shift.attendant);
    set(QStringLiteral("Opened"), formatDate(shift.openedAt, DateFormat::DayMonthYearTime));
    set(QStringLiteral("Ended"),
        shift.current() ? QStringLiteral("Still at the desk")
                        : formatDate(shift.endedAt, DateFormat::DayMonthYearTime));
    set(QStringLiteral("Status"),
        shift.closed()        ? QStringLiteral("Closed")
            : shift.current() ? QStringLiteral("Current")
                              : QStringLiteral("Open, not counted"));
    set(QStringLiteral("Plays Sold"), QString::number(report.playsSold));
    set(QStringLiteral("Hours Sold"), QString::number(double(report.secondsSold) / 3600.0, 'f', 2));
    set(QStringLiteral("Takings"), money(report.takings));
    set(QStringLiteral("Payments Received"), money(report.payments));
    set(QStringLiteral("Credit Given"), money(report.credit));
    set(QStringLiteral("Opening Float"), money(shift.openingFloat));
    set(QStringLiteral("Expected Cash"), money(report.expectedCash()));
    set(QStringLiteral("Counted Cash"), shift.closed() ? money(shift.countedCash) : QStringLiteral("Not counted yet"));
    // Counts only once the shift is closed; before that the line shows a dash. A surplus of 5
    // reads "+GH₵ 5.00" and a shortage of 5 reads "GH₵ -5.00", since only the plus has to be added
    // by hand.
    const double difference = report.difference();
    const bool off = shift.closed() && difference != 0.0;
    set(QStringLiteral("Difference"),
        !shift.closed() ? QStringLiteral("—") : (difference > 0 ? QStringLiteral("+") : QString()) + money(difference));
    // Over or short, it must be seen at a glance.
    m_difference->setProperty("role", off ? QStringLiteral("warning") : QString());
    // Cleared when the drawer agrees or is not counted, so the red of an earlier report does not
    // stay.
    m_difference->setStyleSheet(off ? QStringLiteral("color: #d32f2f; font-weight: bold;") : QString());
    fill(m_byConsole, report.byConsole);
    fill(m_byHour, report.byHour);
}

} // namespace velmo
