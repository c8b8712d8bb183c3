// The owner's Reports page: reached through the admin PIN, it reads a period's report off the UI
// thread, draws its charts in the program's colours, exports it whole to CSV and PDF (or says why
// not, leaving no file), and keeps what it shows when a read fails.

#include "books/BooksWriter.h"
#include "books/ReportExport.h"
#include "books/Reports.h"
#include "books/screens/ReportDocument.h"
#include "books/screens/ReportPeriod.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/FaultHooks.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "support/AppHarness.h"
#include "support/GuiHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/TestContext.h"
#include "theme/Theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

using Kind = reportperiod::Kind;

// A local time in December 2026, the month all the books' entries of these tests fall in.
DateTime on(int day, int hour, int minute = 0)
{
    return DateTime::fromLocal(2026, 12, day, hour, minute);
}

// Three days of a lounge (Monday 14 to Wednesday 16 December 2026, "now" being the 16th at 14:03):
// two consoles of two types, two attendants, named customers and a guest, a payment and a credit,
// and a first day whose sales entry holds 20 charged before itemising began.
void addThreeDays(AppContext& c)
{
    BooksWriter books(c.db());
    // A charge is stamped at the end of the time it pays for, so `when` less `seconds` is when
    // that time began. `QVERIFY` returns from the lambda alone: the test is marked failed, but the
    // entries after it are still written.
    auto charge = [&](DateTime when, qint64 record, const char* console, const char* type, const char* user,
                      const char* attendant, qint64 seconds, double amount) {
        ChargeItemData item;
        item.chargedAt = when;
        // The day is stored as text beside the time, in the format the sales entries below use, so
        // that both name a day alike.
        item.day = formatDate(when, DateFormat::YearMonthDayLong);
        item.recordId = record;
        item.console = QString::fromUtf8(console);
        item.consoleType = QString::fromUtf8(type);
        item.user = QString::fromUtf8(user);
        item.attendant = QString::fromUtf8(attendant);
        item.portionSeconds = seconds;
        item.amount = amount;
        item.kind = QStringLiteral("Time up");
        QVERIFY(books.recordCharge(item));
    };
    charge(on(14, 14, 30), 1, "PS 1", "PS5", "Ama", "Kofi", 5400, 30.0);
    charge(on(14, 16), 2, "PS 2", "PS4", "Guest", "Kofi", 1800, 10.0);
    // This charge and the next share record 3: two portions of one play, which count once among
    // the plays but add both their times and amounts.
    charge(on(15, 10), 3, "PS 1", "PS5", "Ama", "Esi", 3600, 20.0);
    charge(on(15, 11), 3, "PS 1", "PS5", "Ama", "Esi", 1800, 12.5);
    charge(on(16, 20), 4, "PS 2", "PS4", "Yaw", "Esi", 3600, 15.0);
    // Payments and credit are kept apart from the charges: they have totals of their own and add
    // nothing to the takings.
    for (const auto& [kind, amount, day] : {std::tuple {"Pay", 40.0, 14}, {"Borrow", 5.0, 15}}) {
        BalanceChangeData change;
        change.changedAt = on(day, 12);
        change.kind = QString::fromLatin1(kind);
        change.amount = amount;
        QVERIFY(books.recordBalanceChange(change));
    }
    // The day's sales totals, written straight into the table. The 14th has 60.0 against charges
    // of 30 + 10 = 40, which leaves the 20 not itemised; the 15th (20 + 12.5) and the 16th (15)
    // match their charges exactly.
    for (const auto& [day, money] : {std::pair {14, "60.0"}, {15, "32.5"}, {16, "15.0"}})
        QVERIFY(c.db().connection()->run(QStringLiteral("INSERT INTO financial (money, date) VALUES (?, ?)"),
            {QString::fromLatin1(money), formatDate(on(day, 0), DateFormat::YearMonthDayLong)}));
}

// Gives the context dialogs that answer from a script. The options take ownership of the object
// and `dialogs` merely points at it, so the caller's pointer must exist before the context is
// built and be used only while the context lives.
TestContext::Setup scripted(ScriptedDialogs*& dialogs)
{
    return [&dialogs](Assembly::Options& o) {
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        o.dialogs = std::move(d);
    };
}

// Opens the Reports page from the side panel through the admin-PIN gate.
QWidget* openReports(AppContext& c, AppHarness& app)
{
    // The calling test must have stored 4821 as the admin PIN first. Null is returned when the
    // gate does not appear or the pages end up in another order, so callers check the result
    // before using it.
    selectEntry(c, nav::reports);
    QDialog* gate = waitForDialog(QStringLiteral("adminPinGate"));
    if (!gate)
        return nullptr;
    typeText(find<QLineEdit>(gate, QStringLiteral("pinField")), QStringLiteral("4821"));
    click(find<QPushButton>(gate, QStringLiteral("openButton")));
    // The current page is asked for after the transitions have ended, when the navigator has
    // settled on Reports.
    waitForTransitions(app.navigator());
    // The gate stays in the stack beneath the page it opened.
    if (stackOf(c) != QStringList {route::home, QStringLiteral("AdminPinGate"), route::reports})
        return nullptr;
    return app.navigator().currentPage();
}

// Null when the page has no such chart view; the helpers below pass that on as an empty result, so
// a missing chart fails a comparison instead of crashing the test.
QChart* chartOf(QWidget* page, const QString& name)
{
    auto* view = find<QChartView>(page, name);
    return view ? view->chart() : nullptr;
}

QBarSet* barsOf(QWidget* page, const QString& name)
{
    QChart* chart = chartOf(page, name);
    // `value(0)` gives null on an empty list, and `qobject_cast` accepts null, so a chart without
    // a series needs no check of its own.
    auto* series = chart ? qobject_cast<QBarSeries*>(chart->series().value(0)) : nullptr;
    return series ? series->barSets().value(0) : nullptr;
}

// The heights of the bars in drawing order, taken from the first set of the first series.
QList<qreal> valuesOf(QWidget* page, const QString& name)
{
    QList<qreal> values;
    if (QBarSet* set = barsOf(page, name))
        for (int i = 0; i < set->count(); ++i)
            values << set->at(i);
    return values;
}

// The names under the bars come from the horizontal axis and not from the bar set, so they are
// checked separately from the values.
QStringList labelsOf(QWidget* page, const QString& name)
{
    QChart* chart = chartOf(page, name);
    const auto axes = chart ? chart->axes(Qt::Horizontal) : QList<QAbstractAxis*> {};
    auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
    return axis ? axis->categories() : QStringList {};
}

// A missing label yields a marker with its name, so a failed comparison tells which label was not
// found.
QString text(QWidget* page, const QString& name)
{
    auto* label = find<QLabel>(page, name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

void pick(QWidget* page, Kind kind)
{
    // The entry is found by the kind stored as its data, not by its wording. Choosing the entry
    // that is already current emits no change signal, so a test that wants a new read must pick a
    // different kind.
    auto* picker = find<QComboBox>(page, QStringLiteral("periodPicker"));
    picker->setCurrentIndex(picker->findData(int(kind)));
}

// The pages of a PDF file: its page objects ("/Type /Page", not the "/Type /Pages" tree).
int pdfPageCount(const QByteArray& pdf)
{
    // The `\s*` accepts the two names with or without a space between them; the lookahead refuses
    // a following letter, which is what leaves out "/Pages".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    // Latin-1 turns each byte into one character, so the compressed parts of the file cannot upset
    // the search.
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// A file that cannot be opened reads as empty, which then differs from the expected bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Two of the tests work without a window: `periodDays` checks the arithmetic of dates and
// `pdfPages` the layout of the document. The other three each build their own context, fill it
// with the three days and go through the PIN gate, so none depends on what another has left
// behind.
class TestReportsGui : public QObject {
    Q_OBJECT
private slots:
    void periodDays_data();
    void periodDays();
    void reportOverAPeriod_data();
    void reportOverAPeriod();
    void exportsAreWholeOrNone();
    void pdfPages_data();
    void pdfPages();
    void failedReadKeepsTheReport();
};

// The column names and types must match the `QFETCH` lines of `periodDays`. `first` and `last` are
// the picked dates; the rows of other kinds pass null dates there, as those periods follow from
// `today` alone.
void TestReportsGui::periodDays_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("expectedFirst");
    QTest::addColumn<QDate>("expectedLast");
    const QDate wednesday(2026, 12, 16);
    QTest::newRow("today") << int(Kind::Today) << wednesday << QDate() << QDate() << wednesday << wednesday;
    QTest::newRow("week, midweek") << int(Kind::ThisWeek) << wednesday << QDate() << QDate() << QDate(2026, 12, 14)
                                   << wednesday;
    // On a Monday the week so far is that one day, and must not reach back to the Monday before.
    QTest::newRow("week, on its Monday") << int(Kind::ThisWeek) << QDate(2026, 12, 14) << QDate() << QDate()
                                         << QDate(2026, 12, 14) << QDate(2026, 12, 14);
    // Weeks start on Monday, so Sunday the 20th closes the week of the 14th instead of opening a
    // new one.
    QTest::newRow("week, on its Sunday") << int(Kind::ThisWeek) << QDate(2026, 12, 20) << QDate() << QDate()
                                         << QDate(2026, 12, 14) << QDate(2026, 12, 20);
    // January 1, 2027 is a Friday: its Monday lies four days back, in the old year, and the period
    // stops at today rather than at the week's end.
    QTest::newRow("week across a new year")
        << int(Kind::ThisWeek) << QDate(2027, 1, 1) << QDate() << QDate() << QDate(2026, 12, 28) << QDate(2027, 1, 1);
    QTest::newRow("month") << int(Kind::ThisMonth) << wednesday << QDate() << QDate() << QDate(2026, 12, 1)
                           << wednesday;
    // A picked range may lie wholly in the past; `today` has no part in it.
    QTest::newRow("range") << int(Kind::Range) << wednesday << QDate(2026, 11, 3) << QDate(2026, 11, 9)
                           << QDate(2026, 11, 3) << QDate(2026, 11, 9);
    QTest::newRow("range picked backwards") << int(Kind::Range) << wednesday << QDate(2026, 11, 9) << QDate(2026, 11, 3)
                                            << QDate(2026, 11, 3) << QDate(2026, 11, 9);
}

void TestReportsGui::periodDays()
{
    QFETCH(int, kind);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, expectedFirst);
    QFETCH(QDate, expectedLast);
    // Both ends are compared as a pair, first day and last day, each belonging to the period.
    QCOMPARE(reportperiod::days(Kind(kind), today, first, last), std::pair(expectedFirst, expectedLast));
}

void TestReportsGui::reportOverAPeriod_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// Walks one open page through several periods. After each change the total is polled, because the
// read runs off the UI thread; the other figures are then compared at once, so the page must show
// a report's parts together.
void TestReportsGui::reportOverAPeriod()
{
    QFETCH(bool, dark);
    TestContext t;
    AppContext& c = t.ctx();
    // The PIN has to be stored before `openReports` types it, and the theme preference is set
    // before the harness builds the window.
    c.prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
    c.prefs().set(pref::darkModeEnable, dark);
    addThreeDays(c);
    AppHarness app(t);
    QWidget* page = openReports(c, app);
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("reportsPage"));

    // Today first.
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 15.00"));
    QCOMPARE(text(page, "periodLabel"), QStringLiteral("December 16, 2026"));
    // Only the 16th's charge on PS 2 counts. It is stamped 20:00, later than "now", and still
    // belongs to today, since a period is made of whole days.
    QCOMPARE(valuesOf(page, "chartPerConsole"), QList<qreal> {15.0});

    // The week so far: every chart holds the takings of the books.
    pick(page, Kind::ThisWeek);
    // 30 + 10 + 20 + 12.5 + 15 = 87.50, the sum of the charges; the 20 not itemised is left out of
    // it.
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 87.50"));
    QCOMPARE(text(page, "periodLabel"), QStringLiteral("December 14, 2026 to December 16, 2026"));
    // Five charges but four records, as record 3 was charged twice.
    QCOMPARE(text(page, "totalPlays"), QStringLiteral("4"));
    // 5400 + 1800 + 3600 + 1800 + 3600 = 16200 seconds, which is 4.5 hours.
    QCOMPARE(text(page, "totalHoursSold"), QStringLiteral("4.50"));
    QCOMPARE(text(page, "totalPaymentsReceived"), QStringLiteral("GH₵ 40.00"));
    QCOMPARE(text(page, "totalCreditGiven"), QStringLiteral("GH₵ 5.00"));
    // Days run in date order: 30 + 10, then 20 + 12.5, then 15. The lists are compared exactly,
    // which works because halves have an exact binary form.
    QCOMPARE(valuesOf(page, "chartPerDay"), (QList<qreal> {40.0, 32.5, 15.0}));
    QCOMPARE(labelsOf(page, "chartPerDay"), (QStringList {"14 Dec", "15 Dec", "16 Dec"}));
    // The other charts put the largest amount first. PS 1 has 30 + 20 + 12.5 = 62.5 and PS 2 has
    // 10 + 15 = 25.
    QCOMPARE(valuesOf(page, "chartPerConsole"), (QList<qreal> {62.5, 25.0}));
    QCOMPARE(labelsOf(page, "chartPerConsole"), (QStringList {"PS 1", "PS 2"}));
    QCOMPARE(valuesOf(page, "chartPerConsoleType"), (QList<qreal> {62.5, 25.0}));
    QCOMPARE(labelsOf(page, "chartPerConsoleType"), (QStringList {"PS5", "PS4"}));
    // Esi's 20 + 12.5 + 15 = 47.5 goes before Kofi's 30 + 10 = 40, although Kofi's charges are the
    // earlier ones.
    QCOMPARE(valuesOf(page, "chartPerAttendant"), (QList<qreal> {47.5, 40.0}));
    QCOMPARE(labelsOf(page, "chartPerAttendant"), (QStringList {"Esi", "Kofi"}));

    // Drawn in the program's colours, dark or light.
    const Theme theme = Theme::fromPreferences(c.prefs());
    for (const char* name : {"chartPerDay", "chartPerConsole", "chartPerConsoleType", "chartPerAttendant"}) {
        QChart* chart = chartOf(page, QString::fromLatin1(name));
        QCOMPARE(chart->backgroundBrush().color(), theme.surface());
        QCOMPARE(chart->titleBrush().color(), theme.text());
        QCOMPARE(barsOf(page, QString::fromLatin1(name))->color(), theme.primary());
        // Without an argument `axes()` returns the horizontal and the vertical ones, so the labels
        // of both are checked.
        for (QAbstractAxis* axis : chart->axes())
            QCOMPARE(axis->labelsBrush().color(), theme.text());
    }

    // The occupancy map: a row per console, hours sold in each hour of the day.
    auto* map = find<QTableWidget>(page, QStringLiteral("occupancyMap"));
    QCOMPARE(map->rowCount(), 2);
    QCOMPARE(map->columnCount(), 24);
    QCOMPARE(map->verticalHeaderItem(0)->text(), QStringLiteral("PS 1"));
    // The charge at 14:30 paid for 90 minutes, so play ran from 13:00: a full hour goes to column
    // 13 and the remaining half to column 14.
    QCOMPARE(map->item(0, 13)->text(), QStringLiteral("1.0"));
    QCOMPARE(map->item(0, 14)->text(), QStringLiteral("0.5"));
    // The hour charged at 20:00 was played from 19:00, so it lands in column 19 and not in column
    // 20.
    QCOMPARE(map->item(1, 19)->text(), QStringLiteral("1.0"));
    // An hour with nothing sold has no cell item at all, so code reading the map must expect null
    // there.
    QVERIFY(!map->item(0, 0));
    // The busiest customers; the guest is nobody's name.
    auto* customers = find<QTableWidget>(page, QStringLiteral("busiestCustomers"));
    // Ama and Yaw; the guest's charge of 10 makes no third row.
    QCOMPARE(customers->rowCount(), 2);
    QCOMPARE(customers->item(0, 0)->text(), QStringLiteral("Ama"));
    // Ama was charged three times but played twice, in records 1 and 3.
    QCOMPARE(customers->item(0, 1)->text(), QStringLiteral("2"));
    QCOMPARE(customers->item(0, 2)->text(), QStringLiteral("GH₵ 62.50"));
    // What the books cannot itemise is told, not invented.
    auto* note = find<QLabel>(page, QStringLiteral("unitemisedNote"));
    QVERIFY(note->isVisible());
    // The day's sales entry less its charges: 60 - 40 = 20.
    QVERIFY2(note->text().contains(QStringLiteral("GH₵ 20.00 on December 14, 2026")), qPrintable(note->text()));

    // A picked range: its days only, in whichever order they are set.
    pick(page, Kind::Range);
    auto* from = find<QDateEdit>(page, QStringLiteral("fromDate"));
    auto* to = find<QDateEdit>(page, QStringLiteral("toDate"));
    // The two date fields can be edited once the range is the chosen period.
    QVERIFY(from->isEnabled() && to->isEnabled());
    to->setDate(QDate(2026, 12, 15));
    from->setDate(QDate(2026, 12, 15));
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 32.50"));
    QCOMPARE(valuesOf(page, "chartPerDay"), QList<qreal> {32.5});
    // The 15th's sales entry equals its charges, so there is nothing to tell and the note is
    // hidden.
    QVERIFY(!note->isVisible());

    // A period changed while the last one is read: the later one is what shows.
    pick(page, Kind::ThisMonth);
    // Picked straight after the month, with no return to the event loop in between. The month
    // would total 87.50, so the 15.00 below can only be today's report.
    pick(page, Kind::Today);
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 15.00"));
    // The message must be gone too before the rest is compared.
    QTRY_VERIFY(!find<QLabel>(page, QStringLiteral("reportMessage"))->isVisible());
    QCOMPARE(text(page, "periodLabel"), QStringLiteral("December 16, 2026"));
    QCOMPARE(valuesOf(page, "chartPerConsole"), QList<qreal> {15.0});

    // A charge made while the page is open is in the report without asking.
    ChargeItemData item;
    item.chargedAt = on(16, 15);
    item.day = formatDate(item.chargedAt, DateFormat::YearMonthDayLong);
    // A record number not used by the three days, so this is a new play on a third console.
    item.recordId = 9;
    item.console = QStringLiteral("PS 3");
    item.consoleType = QStringLiteral("PS5");
    item.portionSeconds = 1800;
    item.amount = 10.0;
    item.kind = QStringLiteral("Stop");
    QVERIFY(BooksWriter(c.db()).recordCharge(item));
    // 15 + 10 = 25.00, reached without touching the picker: the page has to notice the new charge
    // by itself.
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 25.00"));
    QCOMPARE(valuesOf(page, "chartPerConsole"), (QList<qreal> {15.0, 10.0}));
}

void TestReportsGui::exportsAreWholeOrNone()
{
    ScriptedDialogs* dialogs = nullptr;
    // `dialogs` is declared first because the setup fills it through a reference while the context
    // is being made.
    TestContext t(at(2026, 12, 16, 14, 3, 7), scripted(dialogs));
    AppContext& c = t.ctx();
    c.prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
    // The name goes into the exported rows, and the expected CSV below is built with the same one.
    c.prefs().set(pref::hubName, QStringLiteral("Velmo Lounge"));
    addThreeDays(c);
    AppHarness app(t);
    QWidget* page = openReports(c, app);
    QVERIFY(page);
    pick(page, Kind::ThisWeek);
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 87.50"));
    // Deletes itself and the exported files when the test ends, passed or failed.
    QTemporaryDir out;
    auto* exportCsv = find<QPushButton>(page, QStringLiteral("exportCsvButton"));
    auto* exportPdf = find<QPushButton>(page, QStringLiteral("exportPdfButton"));

    // CSV: the report's rows, read back byte for byte.
    const QString csvPath = out.filePath(QStringLiteral("week.csv"));
    // The answer must be queued before the click, as the save question takes it from there.
    dialogs->answers << csvPath;
    click(exportCsv);
    // The content is read as soon as the name exists, so the export must not show a half-written
    // file under its final name.
    QTRY_VERIFY(QFile::exists(csvPath));
    QCOMPARE(dialogs->saveTitles.last(), QStringLiteral("Export CSV"));
    // Only the end is checked, because the folder suggested depends on the machine. The name
    // carries the first and last day of the period.
    QVERIFY(dialogs->suggestedPaths.last().endsWith(QStringLiteral("report-2026-12-14-2026-12-16.csv")));
    // Computed a second time, directly on the database, so the file is compared with the books and
    // not with what the page happens to show.
    const auto expected = reports::compute(*c.db().connection(), QDate(2026, 12, 14), QDate(2026, 12, 16));
    QVERIFY(expected.ok());
    QCOMPARE(
        readAll(csvPath), reportexport::csv(reportexport::rowsOf(expected.value(), QStringLiteral("Velmo Lounge"))));
    QVERIFY(waitForToast(QStringLiteral("success"), QStringLiteral("Report saved to ") + csvPath));

    // PDF: a whole document of four pages (totals, two pages of charts, the occupancy map).
    const QString pdfPath = out.filePath(QStringLiteral("week.pdf"));
    dialogs->answers << pdfPath;
    click(exportPdf);
    QTRY_VERIFY(QFile::exists(pdfPath));
    const QByteArray pdf = readAll(pdfPath);
    QVERIFY(pdf.startsWith("%PDF-"));
    // The end marker shows that the document was written to its end; trimming allows for a line
    // break after it.
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    QCOMPARE(pdfPageCount(pdf), 4);

    // A folder that cannot take the file: no file, and the page says why.
    dismissToasts();
    for (QPushButton* button : {exportCsv, exportPdf}) {
        // The folder "gone" was never made, so neither file can be created in it.
        const QString nowhere = out.filePath(QStringLiteral("gone/report.") + (button == exportCsv ? "csv" : "pdf"));
        dialogs->answers << nowhere;
        click(button);
        QTRY_VERIFY(text(page, "reportMessage").startsWith(QStringLiteral("The report was not exported: ")));
        QVERIFY(text(page, "reportMessage").contains(nowhere));
        QVERIFY(find<QLabel>(page, QStringLiteral("reportMessage"))->isVisible());
        QVERIFY(!QFile::exists(nowhere));
        // The export must not create the missing folder to get its way.
        QVERIFY(!QDir(out.filePath(QStringLiteral("gone"))).exists());
        QVERIFY(!visibleToasts().isEmpty() && visibleToasts().last().kind == QStringLiteral("error"));
        // Cleared so that the next turn, and the cancelled export after the loop, see only the
        // toasts they cause.
        dismissToasts();
    }
    // A cancelled question writes nothing and says nothing.
    const QStringList before = QDir(out.path()).entryList(QDir::Files);
    // The earlier answers are used up and none is queued here, which stands for the user
    // cancelling.
    click(exportCsv);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), before);
    QVERIFY(visibleToasts().isEmpty());
}

// The expected count is 1 page of totals + 2 of charts + the pages of the map, which has at least
// one.
void TestReportsGui::pdfPages_data()
{
    QTest::addColumn<int>("consoles");
    QTest::addColumn<int>("pages");
    // Totals; the four charts two to a page; the map from a page of its own on, a row per console.
    QTest::newRow("nothing sold") << 0 << 4;
    QTest::newRow("a small lounge") << 6 << 4;
    // A hundred rows need three pages: 1 + 2 + 3 = 6.
    QTest::newRow("a map over three pages") << 100 << 6;
}

// Builds the document from a report made by hand, without books or a page on screen, so the page
// count depends on the number of consoles alone.
void TestReportsGui::pdfPages()
{
    QFETCH(int, consoles);
    QFETCH(int, pages);
    PeriodReport report;
    // From midnight opening the 14th to midnight opening the 17th, which is the three days 14 to
    // 16.
    report.from = on(14, 0);
    report.until = on(17, 0);
    // Three hours for each console still make one row of the map: 100 consoles give 300 entries
    // and 100 rows. With 0 consoles the list stays empty.
    for (int i = 0; i < consoles; ++i)
        for (int hour : {9, 14, 21})
            report.occupancy << PeriodReport::Occupancy {QStringLiteral("Console %1").arg(i), hour, 0.5 + i % 3};
    QImage picture(800, 380, QImage::Format_RGB32);
    // A new `QImage` holds uninitialised pixels until it is filled.
    picture.fill(Qt::white);
    QList<reportdocument::Chart> charts;
    for (const char* title :
        {"Takings per Day", "Takings per Console", "Takings per Console Type", "Takings per Attendant"})
        charts << reportdocument::Chart {QString::fromLatin1(title), picture};
    const auto pdf = reportdocument::pdf(report, QStringLiteral("Velmo Lounge"), QStringLiteral("this week"), charts);
    QVERIFY(pdf.ok());
    QCOMPARE(pdfPageCount(pdf.value()), pages);
}

// Shows the week, makes the next read fail, and checks that the figures, label, chart and map of
// the week all stay; then a further read succeeds and clears the message.
void TestReportsGui::failedReadKeepsTheReport()
{
    TestContext t;
    AppContext& c = t.ctx();
    c.prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
    addThreeDays(c);
    AppHarness app(t);
    QWidget* page = openReports(c, app);
    QVERIFY(page);
    pick(page, Kind::ThisWeek);
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 87.50"));

    // The next read on the reading connection fails as a failing disk does.
    c.reader().post(nullptr, [](sql::Connection&, const std::atomic<bool>&) {
        // Posted to the same reader before the period is changed, so the fault is in place when
        // the page's own read runs.
        sql::faults::failNextSelects();
        // An empty function: this job has no result to hand back.
        return std::function<void()>();
    });
    pick(page, Kind::Today);
    auto* message = find<QLabel>(page, QStringLiteral("reportMessage"));
    QTRY_VERIFY(message->text().startsWith(QStringLiteral("The report cannot be read: ")));
    QVERIFY2(message->text().contains(QStringLiteral("disk I/O error")), qPrintable(message->text()));
    // The message names the period still on screen, since the picker already stands at today.
    QVERIFY(message->text().endsWith(QStringLiteral("The report shown is of December 14, 2026 to December 16, 2026.")));
    QVERIFY(message->isVisible());
    // The total, label, bars and map must all remain the week's; a mixture of two periods would be
    // misleading.
    QCOMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 87.50"));
    QCOMPARE(text(page, "periodLabel"), QStringLiteral("December 14, 2026 to December 16, 2026"));
    QCOMPARE(valuesOf(page, "chartPerDay"), (QList<qreal> {40.0, 32.5, 15.0}));
    QCOMPARE(find<QTableWidget>(page, QStringLiteral("occupancyMap"))->rowCount(), 2);
    // There is still a whole report on the page, so it can be exported.
    QVERIFY(find<QPushButton>(page, QStringLiteral("exportCsvButton"))->isEnabled());

    // The next read shows the period asked for.
    pick(page, Kind::Range);
    // Today is already the picker's current entry, and choosing it again would start no read. The
    // range with its dates untouched gives 15.00, the takings of the 16th alone.
    QTRY_COMPARE(text(page, "totalTakings"), QStringLiteral("GH₵ 15.00"));
    QVERIFY(!message->isVisible());
}

// As the class is declared in this .cpp file, its moc output has to be included below.
QTEST_MAIN(TestReportsGui)
#include "tst_reports_gui.moc"
