/*
 * Builds the reports page and keeps one report on show from read to export. A changed period or a
 * write to the watched tables leads to readReport, which cancels the read in progress and posts a
 * new one to the reading thread; answer then drops late results, and showReport fills the labels,
 * charts and tables. The report and its days are kept together in m_shown and m_shownPeriod, and
 * the exports and the printout work from these, not from what the picker says. Until a first
 * report has come, the export and print buttons stay disabled.
 */
#include "ReportsPage.h"

#include "ReportCharts.h"
#include "ReportDocument.h"
#include "ReportPeriod.h"
#include "ReportsModule.h"
#include "books/ReportExport.h"
#include "books/Reports.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "prefs/Preferences.h"
#include "shell/Routes.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {
namespace {

using reportperiod::Kind;

// Two decimals whatever the amount, with the sign after the currency: 12.5 gives "GH₵ 12.50" and
// -3 gives "GH₵ -3.00".
QString money(double amount)
{
    return QStringLiteral("GH₵ ") + QString::number(amount, 'f', 2);
}

// A table for display only: no editing, no selection, and no keyboard focus, so tabbing through
// the page passes over it.
QTableWidget* table(const QString& objectName, const QString& name, QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(objectName);
    t->setAccessibleName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

// A table as tall as its rows (at least one), so the page scrolls rather than the table.
void fitHeight(QTableWidget* t)
{
    // With no rows the height is that of one, so an empty table does not collapse to its header.
    // With a header of 24, three rows of 30 and a frame of 1, the height is 24 + 90 + 2 + 2 = 118.
    const int rows = std::max(1, t->rowCount());
    const int height = t->horizontalHeader()->sizeHint().height() + rows * t->verticalHeader()->defaultSectionSize()
        + 2 * t->frameWidth() + 2;
    t->setFixedHeight(height);
}

// The text doubles as the accessible name. The button starts disabled, and showReport is what
// enables it.
QPushButton* button(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    b->setEnabled(false); // until a report is shown
    return b;
}

// The charts as they are drawn: each with its title, its part of the report and whether its
// labels are days.
struct ChartKind {
    const char* objectName;
    const char* title;
    // A pointer to the member of PeriodReport that holds this chart's figures, read as
    // report.*(kind.shares). It lets one loop draw different parts of the report, on screen and on
    // paper.
    QList<PeriodReport::Share> PeriodReport::*shares;
    bool days;
};
// The order here is the order of m_charts: the constructor adds one view per entry and showReport
// pairs them again by index. A new entry appears on the page and in the PDF and printout without
// further code.
const ChartKind kCharts[] = {
    {"chartPerDay", "Takings per Day", &PeriodReport::perDay, true},
    {"chartPerConsole", "Takings per Console", &PeriodReport::perConsole, false},
    {"chartPerConsoleType", "Takings per Console Type", &PeriodReport::perConsoleType, false},
    {"chartPerAttendant", "Takings per Attendant", &PeriodReport::perAttendant, false},
};

// These texts are the headings and also the keys of m_totals. showReport looks the labels up by
// the same words and uses what it finds unchecked, so a text changed here must be changed there
// too, or the lookup gives a null label.
const char* const kTotals[] = {"Takings", "Plays", "Hours Sold", "Payments Received", "Credit Given"};

} // namespace

// Lays the page out from top to bottom with empty charts and tables, and connects the signals
// last, so that filling the picker and the date fields starts no read. The views made here stay
// for the life of the page; a report only changes their contents.
ReportsPage::ReportsPage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::reports, parent), m_theme(Theme::fromPreferences(ctx.prefs()))
{
    setObjectName(QStringLiteral("reportsPage"));

    auto* title = new QLabel(QStringLiteral("Reports"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setProperty("role", QStringLiteral("title"));
    contentLayout()->addWidget(title);

    // The period and what can be done with its report.
    auto* bar = new QHBoxLayout;
    m_periodPicker = new QComboBox(this);
    m_periodPicker->setObjectName(QStringLiteral("periodPicker"));
    m_periodPicker->setAccessibleName(QStringLiteral("Period"));
    // Each entry carries its Kind as data, which period() reads back, so entries can be reordered
    // or renamed without touching the logic. The first one added becomes the current one, so the
    // page opens on Today.
    m_periodPicker->addItem(QStringLiteral("Today"), int(Kind::Today));
    m_periodPicker->addItem(QStringLiteral("This Week"), int(Kind::ThisWeek));
    m_periodPicker->addItem(QStringLiteral("This Month"), int(Kind::ThisMonth));
    m_periodPicker->addItem(QStringLiteral("Picked Range"), int(Kind::Range));
    // The day comes from the application's clock, as it does in period() and readReport(), so that
    // the page has a single notion of today.
    const QDate today = ctx.clock().now().toQDateTime().date();
    auto dateEdit = [this, today](const QString& objectName, const QString& name) {
        auto* edit = new QDateEdit(today, this);
        edit->setObjectName(objectName);
        edit->setAccessibleName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
        // Disabled until Picked Range is chosen. The dateChanged handlers below also use this
        // state to decide whether a change of date matters.
        edit->setEnabled(false);
        edit->setMinimumWidth(150);
        return edit;
    };
    m_from = dateEdit(QStringLiteral("fromDate"), QStringLiteral("From"));
    m_to = dateEdit(QStringLiteral("toDate"), QStringLiteral("To"));
    m_exportCsv = button(QStringLiteral("Export CSV"), QStringLiteral("exportCsvButton"), this);
    m_exportPdf = button(QStringLiteral("Export PDF"), QStringLiteral("exportPdfButton"), this);
    m_print = button(QStringLiteral("Print"), QStringLiteral("printButton"), this);
    bar->addWidget(m_periodPicker);
    auto* fromLabel = new QLabel(QStringLiteral("From"), this);
    fromLabel->setObjectName(QStringLiteral("fromLabel"));
    fromLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(fromLabel);
    bar->addWidget(m_from);
    auto* toLabel = new QLabel(QStringLiteral("To"), this);
    toLabel->setObjectName(QStringLiteral("toLabel"));
    toLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(toLabel);
    bar->addWidget(m_to);
    bar->addStretch(1);
    bar->addWidget(m_exportCsv);
    bar->addWidget(m_exportPdf);
    bar->addWidget(m_print);
    contentLayout()->addLayout(bar);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("reportMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    contentLayout()->addWidget(m_message);

    // The report itself, scrolled.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportScroll"));
    // Lets the body follow the width of the scroll area, so the charts and stretched columns use
    // the whole width and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("reportBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(14);

    m_periodLabel = new QLabel(body);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    m_periodLabel->setTextFormat(Qt::PlainText);
    m_periodLabel->setProperty("role", QStringLiteral("subtitle"));
    column->addWidget(m_periodLabel);

    auto* totals = new QGridLayout;
    int at = 0;
    for (const char* line : kTotals) {
        const QString name = QString::fromLatin1(line);
        auto* heading = new QLabel(name, body);
        // Made from a copy of the name, because remove() changes the string it is called on and
        // the name is still needed as a key: "Hours Sold" gives "totalHeadingHoursSold" here and
        // "totalHoursSold" for the value.
        heading->setObjectName(QStringLiteral("totalHeading") + QString(name).remove(QLatin1Char(' ')));
        heading->setProperty("role", QStringLiteral("muted"));
        heading->setTextFormat(Qt::PlainText);
        auto* value = new QLabel(body);
        value->setObjectName(QStringLiteral("total") + QString(name).remove(QLatin1Char(' ')));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setTextFormat(Qt::PlainText);
        QFont font = value->font();
        font.setPointSizeF(15);
        font.setBold(true);
        value->setFont(font);
        totals->addWidget(heading, 0, at);
        totals->addWidget(value, 1, at);
        m_totals.insert(name, value);
        ++at;
    }
    column->addLayout(totals);

    m_note = new QLabel(body);
    m_note->setObjectName(QStringLiteral("unitemisedNote"));
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setProperty("role", QStringLiteral("muted"));
    m_note->hide();
    column->addWidget(m_note);

    auto* charts = new QGridLayout;
    int index = 0;
    for (const ChartKind& kind : kCharts) {
        // Starts with an empty chart of the right title, so the view always has one for showReport
        // to replace and delete.
        auto* view = new QChartView(reportcharts::barChart(QString::fromLatin1(kind.title), {}, m_theme), body);
        view->setObjectName(QString::fromLatin1(kind.objectName));
        view->setAccessibleName(QString::fromLatin1(kind.title));
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(260);
        view->setFrameShape(QFrame::NoFrame);
        view->setStyleSheet(QStringLiteral("background: transparent;"));
        // Two charts to a row: index 2 goes to row 1, column 0, and index 3 to row 1, column 1.
        charts->addWidget(view, index / 2, index % 2);
        m_charts << view;
        ++index;
    }
    column->addLayout(charts);

    auto* occupancyTitle = new QLabel(QStringLiteral("Occupancy: hours sold by console and hour of the day"), body);
    occupancyTitle->setObjectName(QStringLiteral("occupancyTitle"));
    occupancyTitle->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(occupancyTitle);
    m_occupancy = table(QStringLiteral("occupancyMap"), QStringLiteral("Occupancy"), body);
    // One column per hour of the day, so an hour from 0 to 23 is its own column index. showReport
    // relies on this when it places the cells.
    m_occupancy->setColumnCount(24);
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << QString::number(h);
    m_occupancy->setHorizontalHeaderLabels(hours);
    m_occupancy->horizontalHeader()->setMinimumSectionSize(16);
    QFont hourFont = m_occupancy->horizontalHeader()->font();
    hourFont.setPointSizeF(8);
    m_occupancy->horizontalHeader()->setFont(hourFont);
    m_occupancy->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // fitHeight makes the table tall enough for its rows, so a vertical bar here would only take
    // width from the 24 columns.
    m_occupancy->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitHeight(m_occupancy);
    column->addWidget(m_occupancy);

    auto* customersTitle = new QLabel(QStringLiteral("Busiest Customers"), body);
    customersTitle->setObjectName(QStringLiteral("customersTitle"));
    customersTitle->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(customersTitle);
    m_customers = table(QStringLiteral("busiestCustomers"), QStringLiteral("Busiest Customers"), body);
    m_customers->setColumnCount(3);
    m_customers->setHorizontalHeaderLabels(
        {QStringLiteral("Customer"), QStringLiteral("Plays"), QStringLiteral("Takings")});
    m_customers->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_customers->verticalHeader()->hide();
    m_customers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitHeight(m_customers);
    column->addWidget(m_customers);
    column->addStretch(1);

    scroll->setWidget(body);
    contentLayout()->addWidget(scroll, 1);

    connect(m_periodPicker, &QComboBox::currentIndexChanged, this, [this] {
        // The date fields are switched before the read. Enabling them emits no dateChanged, so one
        // choice in the picker starts one read.
        const bool range = Kind(m_periodPicker->currentData().toInt()) == Kind::Range;
        m_from->setEnabled(range);
        m_to->setEnabled(range);
        readReport();
    });
    connect(m_from, &QDateEdit::dateChanged, this, [this] {
        if (m_from->isEnabled())
            readReport();
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this] {
        if (m_to->isEnabled())
            readReport();
    });
    connect(m_exportCsv, &QPushButton::clicked, this, &ReportsPage::exportCsv);
    connect(m_exportPdf, &QPushButton::clicked, this, &ReportsPage::exportPdf);
    connect(m_print, &QPushButton::clicked, this, &ReportsPage::print);
    // The first read, and a new one after every charge or balance change while the page is open
    // (one for all the writes of a turn of the event loop).
    for (const QString& table : {QStringLiteral("charge_item"), QStringLiteral("balance_change")})
        ctx.db().watchTable(table, this, [this] {
            // The first write of a turn queues the read and later ones find it queued: a sale that
            // writes three rows in one turn leads to one read. Both watched tables share the flag.
            if (m_readPending)
                return;
            m_readPending = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the read starts, so that a write coming after this point queues a
                // read of its own and is not lost.
                m_readPending = false;
                readReport();
            });
        });
}

// Raises the cancel flag of a read still in progress, so the reading thread can give up work whose
// page is going away.
ReportsPage::~ReportsPage()
{
    if (m_running)
        m_running->store(true);
}

// Both dates are passed whatever the kind, and reportperiod::days picks by kind. Today is asked
// for anew at each call, so a page left open past midnight moves on with its next read.
std::pair<QDate, QDate> ReportsPage::period() const
{
    const QDate today = ctx().clock().now().toQDateTime().date();
    return reportperiod::days(Kind(m_periodPicker->currentData().toInt()), today, m_from->date(), m_to->date());
}

void ReportsPage::readReport()
{
    // The read of an earlier period is of no use now: stop it.
    if (m_running)
        m_running->store(true);
    // The period and today are taken here, before posting, because the widgets belong to the UI
    // thread. The reading thread works with these copies.
    const auto [first, last] = period();
    const QDate today = ctx().clock().now().toQDateTime().date();
    // Numbers the reads, since a cancelled one may still deliver an answer. If This Week is read
    // as number 4 and This Month is then picked as number 5, the answer numbered 4 no longer
    // matches and is dropped.
    const quint64 generation = ++m_generation;
    say(QStringLiteral("Reading the report…"), false);
    m_running = ctx().reader().post(
        this, [this, first, last, today, generation](sql::Connection& connection, const std::atomic<bool>& cancelled) {
            // Runs on the reading thread: only the answer touches the page.
            auto result
                = std::make_shared<Result<PeriodReport>>(reports::compute(connection, first, last, &cancelled, today));
            // The result is held by a shared pointer so that the function handed back can be
            // copied without copying the whole report.
            return std::function<void()>([this, generation, first, last, result] {
                answer(generation, {first, last}, *result);
            });
        });
}

void ReportsPage::answer(quint64 generation, std::pair<QDate, QDate> days, const Result<PeriodReport>& result)
{
    // This must come before m_running is reset: with a late answer in hand, m_running already
    // belongs to the newer read, and resetting it would leave that read with no way to be
    // cancelled.
    if (generation != m_generation)
        return;
    m_running.reset();
    if (!result) {
        // What was shown stays: a failed read says why and changes nothing else.
        say(QStringLiteral("The report cannot be read: ") + result.error()
                + (m_shown ? QStringLiteral(". The report shown is of ") + periodText() + QLatin1Char('.') : QString()),
            true);
        return;
    }
    // Set before showReport, which writes the period label from it. On a failed read it is left
    // alone, so it keeps matching the report still on show.
    m_shownPeriod = days;
    showReport(result.value());
    say(QString(), false);
}

// An empty text hides the line, which is how a finished read or export clears the message before
// it. The style is set at each call, so a warning's red does not linger on the next plain message.
void ReportsPage::say(const QString& text, bool warning)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    m_message->setStyleSheet(warning ? QStringLiteral("color: #d32f2f; font-weight: bold;") : QString());
}

QString ReportsPage::periodText() const
{
    return reportperiod::describe(m_shownPeriod.first, m_shownPeriod.second);
}

// Replaces all that the page shows with the given report and keeps a copy for export and print. It
// runs again on each successful read, so every part must also cope with leftovers of the report
// before it.
void ReportsPage::showReport(const PeriodReport& report)
{
    m_shown = report;
    m_periodLabel->setText(periodText());
    m_totals.value(QStringLiteral("Takings"))->setText(money(report.takings));
    m_totals.value(QStringLiteral("Plays"))->setText(QString::number(report.plays));
    // Seconds to hours with two decimals: 5400 seconds show as 1.50.
    m_totals.value(QStringLiteral("Hours Sold"))->setText(QString::number(double(report.secondsSold) / 3600.0, 'f', 2));
    m_totals.value(QStringLiteral("Payments Received"))->setText(money(report.payments));
    m_totals.value(QStringLiteral("Credit Given"))->setText(money(report.credit));
    const QString note = reportdocument::unitemisedNote(report);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());

    for (int i = 0; i < m_charts.size(); ++i) {
        const ChartKind& kind = kCharts[i];
        // setChart hands the old chart back to the caller instead of deleting it, so it is
        // remembered here and deleted once the view has the new one. Without this, each read would
        // leak four charts.
        QChart* old = m_charts.at(i)->chart();
        m_charts.at(i)->setChart(
            reportcharts::barChart(QString::fromLatin1(kind.title), report.*(kind.shares), m_theme, kind.days));
        delete old;
    }

    // The map: a row per console, a column per hour; the fuller the hour, the deeper the colour.
    QStringList consoles;
    // The fullest hour of all the consoles is the measure for every cell's colour, so cells can be
    // compared across rows as well as along them. Consoles become rows in the order they first
    // appear.
    double most = 0;
    for (const PeriodReport::Occupancy& cell : report.occupancy) {
        if (!consoles.contains(cell.console))
            consoles << cell.console;
        most = std::max(most, cell.hours);
    }
    // An hour with no entry in the new report gets no item below, so the old items are cleared
    // first. Otherwise a cell of the earlier period would stay among the new ones.
    m_occupancy->clearContents();
    m_occupancy->setRowCount(int(consoles.size()));
    m_occupancy->setVerticalHeaderLabels(consoles);
    for (const PeriodReport::Occupancy& cell : report.occupancy) {
        auto* item = new QTableWidgetItem(QString::number(cell.hours, 'f', 1));
        item->setTextAlignment(Qt::AlignCenter);
        // A report whose hours are all zero has nothing to divide by, so each share is then 0.
        const double share = most > 0 ? cell.hours / most : 0;
        QColor fill = m_theme.primary();
        // The opacity runs from 0.15 to 1, so an entry with no hours still has a faint tint. With
        // a fullest hour of 4.0, a cell of 1.0 has a share of 0.25 and an opacity of 0.15 + 0.2125
        // = 0.3625.
        fill.setAlphaF(float(0.15 + 0.85 * share));
        item->setBackground(fill);
        // Above half the fill is strong enough to need the colour meant for text on the primary
        // one; at or below half the page's own text colour is used.
        item->setForeground(share > 0.5 ? m_theme.onPrimary() : m_theme.text());
        item->setToolTip(QStringLiteral("%1, %2:00: %3 hours sold")
                             .arg(cell.console)
                             .arg(cell.hour, 2, 10, QLatin1Char('0'))
                             .arg(QString::number(cell.hours, 'f', 2)));
        m_occupancy->setItem(int(consoles.indexOf(cell.console)), cell.hour, item);
    }

    // Every cell of every row is set again below, so unlike the map this table needs no clearing
    // first.
    m_customers->setRowCount(int(report.busiestCustomers.size()));
    for (int r = 0; r < report.busiestCustomers.size(); ++r) {
        const PeriodReport::Customer& c = report.busiestCustomers.at(r);
        m_customers->setItem(r, 0, new QTableWidgetItem(c.name));
        m_customers->setItem(r, 1, new QTableWidgetItem(QString::number(c.plays)));
        m_customers->setItem(r, 2, new QTableWidgetItem(money(c.amount)));
    }
    // After the row counts are final, since the heights are worked out from them.
    fitHeight(m_occupancy);
    fitHeight(m_customers);
    // Nothing turns these off again: after a later read fails, the report still on show can be
    // exported and printed.
    m_exportCsv->setEnabled(true);
    m_exportPdf->setEnabled(true);
    m_print->setEnabled(true);
}

// A name that is unset or only spaces falls back to the built-in one, so exports and printouts
// have a heading.
QString ReportsPage::hubName() const
{
    const QString name = ctx().prefs().get(pref::hubName, QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Velmo Core") : name;
}

// Offers a file in the documents folder named after the days of the report on show, as "report-",
// the first day, "-", the last day and the extension. ISO dates make the names sort by period and
// hold no slashes.
QString ReportsPage::suggestedPath(const QString& extension) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name
        = QStringLiteral("report-%1-%2.%3")
              .arg(m_shownPeriod.first.toString(Qt::ISODate), m_shownPeriod.second.toString(Qt::ISODate), extension);
    return QDir(folder).filePath(name);
}

namespace {

// The charts again in the light theme, drawn for paper.
QList<reportdocument::Chart> paperCharts(const PeriodReport& report, const Theme& screen)
{
    const Theme paper(false, screen.swatch());
    QList<reportdocument::Chart> charts;
    for (const ChartKind& kind : kCharts) {
        const QString title = QString::fromLatin1(kind.title);
        QChart* chart = reportcharts::barChart(title, report.*(kind.shares), paper, kind.days);
        // The title travels beside the picture in reportdocument::Chart, so it is taken off the
        // chart before it is drawn.
        chart->setTitle(QString());
        charts << reportdocument::Chart {title, reportcharts::picture(chart, QSize(900, 430))};
    }
    return charts;
}

} // namespace

// The common path of both exports: the caller brings the file type and the writing, and this
// handles the dialog, the checks and the messages.
void ReportsPage::exportTo(const QString& title, const QString& suffix, const QString& filter,
    std::function<Status(const QString& path, const PeriodReport& report)> write)
{
    if (!m_shown)
        return;
    // The callback gets the answer of the dialog, by which time the page may have been closed. The
    // guarded pointer turns null in that case, where a plain one would dangle.
    QPointer<ReportsPage> self(this);
    ctx().dialogs().pickSaveFile(
        this, title, suggestedPath(suffix), {filter}, [self, write = std::move(write)](std::optional<QString> path) {
            // No path means that the dialog was cancelled, which ends quietly with no message.
            if (!self || !path || !self->m_shown)
                return;
            // Writes the report held at this moment, which may be newer than the one on show when
            // the dialog opened if a write to the books was read in between.
            const Status written = write(*path, *self->m_shown);
            if (!written) {
                self->say(QStringLiteral("The report was not exported: ") + written.error(), true);
                self->ctx().showErrorToast(self, written.error());
                return;
            }
            self->say(QString(), false);
            self->ctx().showSuccessToast(self, QStringLiteral("Report saved to ") + *path);
        });
}

void ReportsPage::exportCsv()
{
    // The writer may use the page because exportTo calls it only after checking that the page
    // still exists.
    exportTo(QStringLiteral("Export CSV"), QStringLiteral("csv"), QStringLiteral("CSV files (*.csv)"),
        [this](const QString& path, const PeriodReport& report) {
            return reportexport::writeWhole(path, reportexport::csv(reportexport::rowsOf(report, hubName())));
        });
}

void ReportsPage::exportPdf()
{
    // The title, period and charts are gathered when the writer runs, so they go with the report
    // it is given. The charts are drawn anew for paper, not taken from the screen.
    exportTo(QStringLiteral("Export PDF"), QStringLiteral("pdf"), QStringLiteral("PDF files (*.pdf)"),
        [this](const QString& path, const PeriodReport& report) {
            return reportdocument::writePdf(path, report, hubName(), periodText(), paperCharts(report, m_theme));
        });
}

void ReportsPage::print()
{
    if (!m_shown)
        return;
    // The dialog is opened without blocking and works on this printer after print() has returned,
    // so the printer is shared with the accepted handler, which keeps it alive.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("%1: report for %2").arg(hubName(), periodText()));
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, printer] {
        if (!m_shown)
            return;
        const int pages
            = reportdocument::paint(*printer, *m_shown, hubName(), periodText(), paperCharts(*m_shown, m_theme));
        // A count of zero pages is how paint reports that it could not use the printer.
        if (pages == 0) {
            say(QStringLiteral("The report was not printed: the printer cannot be used"), true);
            ctx().showErrorToast(this, QStringLiteral("The report was not printed: the printer cannot be used"));
            return;
        }
        ctx().showSuccessToast(this, QStringLiteral("The report went to the printer"));
    });
    dialog->open();
}

} // namespace velmo

// A plain function outside the namespace, with the signature the loader resolves, so the page can
// be created by callers that know only QWidget.
QWidget* velmo_create_reports_page(velmo::AppContext& ctx, QWidget* parent)
{
    return new velmo::ReportsPage(ctx, parent);
}
