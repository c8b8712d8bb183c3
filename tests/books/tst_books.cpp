// The owner's books: shifts, their reports, and the amounts typed for them.

#include "books/BooksWriter.h"
#include "books/PlayCharges.h"
#include "books/ReportExport.h"
#include "books/Reports.h"
#include "books/Shifts.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/FaultHooks.h"
#include "db/ReadWorker.h"
#include "db/Records.h"
#include "support/TestContext.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <time.h>

using namespace velmo;
using namespace std::chrono_literals;

// The tests write books through the same writer and database calls the program's code offers, then
// compare reports with sums worked out by hand or with a second, plain reading. Periods reports
// may keep summed days and months in report_partial, so many of the tests ask two things: which
// parts are kept after a step, and whether a report using them still equals the plain one. Each
// test has its own context and database.
class TestBooks : public QObject {
    Q_OBJECT
private slots:
    void amountsAreTypedAsPrices_data();
    void amountsAreTypedAsPrices();
    void shiftFromOpeningToCount();
    void closingTheCurrentShiftEndsIt();
    void periodReportSumsTheBooks();
    void exportIsQuotedAndWhole();
    void playChargesAreItsItems_data();
    void playChargesAreItsItems();
    void keptReportsAreThePlainReading();
    void writesDropTheKeptDaysTheyChange_data();
    void writesDropTheKeptDaysTheyChange();
    void aReportWhosePartsCannotBeKeptIsReadAllTheSame();
    void anotherTimeZoneIsNotServedKeptParts();
    void pastDaysAreKeptAheadOfTheFirstReport();
};

namespace {

// Every figure of a report, to the last digit, so that a difference shows where it is.
QString describe(const PeriodReport& r)
{
    QStringList lines;
    // Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 prints as
    // 0.30000000000000004, not as 0.3.
    auto number = [](double v) { return QString::number(v, 'g', 17); };
    lines << QStringLiteral("takings %1 plays %2 seconds %3 payments %4 credit %5")
                 .arg(number(r.takings))
                 .arg(r.plays)
                 .arg(r.secondsSold)
                 .arg(number(r.payments), number(r.credit));
    // The four lists have the same element type, so one loop prints them, each line headed by its
    // list's title.
    for (const auto& [title, list] : {std::pair {"day", &r.perDay}, {"console", &r.perConsole},
             {"type", &r.perConsoleType}, {"attendant", &r.perAttendant}})
        for (const PeriodReport::Share& share : *list)
            lines << QStringLiteral("%1 %2 %3").arg(QLatin1String(title), share.label, number(share.amount));
    for (const PeriodReport::Occupancy& o : r.occupancy)
        lines << QStringLiteral("occupancy %1 %2 %3").arg(o.console).arg(o.hour).arg(number(o.hours));
    for (const PeriodReport::Customer& c : r.busiestCustomers)
        lines << QStringLiteral("customer %1 %2 %3").arg(c.name).arg(c.plays).arg(number(c.amount));
    for (const PeriodReport::Unitemised& u : r.unitemised)
        lines << QStringLiteral("unitemised %1 %2").arg(u.day, number(u.amount));
    return lines.join(QLatin1Char('\n'));
}

// The kept parts of reports, by the local day they start on, and whether they are summed yet.
QStringList keptParts(LocalDatabase& db)
{
    QStringList parts;
    // Ordered by start, so that the list reads by date when it is printed in a failure message.
    const auto rows = db.connection()->query(
        QStringLiteral("SELECT from_utc, until_utc, claim FROM report_partial ORDER BY from_utc"));
    for (const sql::Row& row : *rows) {
        const DateTime from = DateTime::fromSeconds(std::get<qint64>(row.at(0)));
        // The two hours added absorb a change of clocks: a day of 23 hours gives (82800 + 7200) /
        // 86400 = 1 and one of 25 hours 97200 / 86400 = 1, while a month an hour short still comes
        // out well above 1.
        const qint64 days = (std::get<qint64>(row.at(1)) - std::get<qint64>(row.at(0)) + 7200) / 86400;
        // A summed day reads "2026-12-10", a summed month "2026-11-01 month". A claim other than
        // zero adds " claimed" at the end.
        parts << from.toQDateTime().date().toString(Qt::ISODate) + (days > 1 ? QStringLiteral(" month") : QString())
                + (std::get<qint64>(row.at(2)) != 0 ? QStringLiteral(" claimed") : QString());
    }
    return parts;
}

// The whole text must match, so a day that is claimed but not summed, or a month starting on that
// day, does not count.
bool hasPart(LocalDatabase& db, QDate day)
{
    return keptParts(db).contains(day.toString(Qt::ISODate));
}

// A lounge's books written by the desk's own writer: charges and balance changes at given instants.
class Books {
public:
    // Keeps a reference to the database, which must outlive this object.
    explicit Books(LocalDatabase& db) : m_db(db), m_writer(db) { }

    // Without a day given, the charge belongs to the local day of its instant. Giving one puts it
    // under another sales day while the instant stays.
    void charge(DateTime when, qint64 record, const QString& user, double amount, qint64 seconds = 1800,
        const QString& console = QStringLiteral("PS 1"), const QString& attendant = QStringLiteral("Kofi"),
        const QString& day = QString())
    {
        ChargeItemData item;
        item.chargedAt = when;
        item.day = day.isEmpty() ? formatDate(when, DateFormat::YearMonthDayLong) : day;
        item.recordId = record;
        item.console = console;
        // The type follows from the console's last digit: 1 and 3 are PS5, the rest PS4. A console
        // thus has the same type in each of its charges.
        item.consoleType = console.endsWith(QLatin1Char('1')) || console.endsWith(QLatin1Char('3'))
            ? QStringLiteral("PS5")
            : QStringLiteral("PS4");
        item.user = user;
        item.attendant = attendant;
        item.portionSeconds = seconds;
        item.amount = amount;
        item.kind = QStringLiteral("Time up");
        // A failed check here leaves only this helper; the test that called it goes on, though it
        // is marked as failed.
        QVERIFY(m_writer.recordCharge(item));
    }
    // Only the instant, the kind and the amount differ between calls; the customer and the two
    // balances are fixed.
    void balance(DateTime when, const QString& kind, double amount)
    {
        BalanceChangeData change;
        change.changedAt = when;
        change.customerId = 1;
        change.customer = QStringLiteral("Ama");
        change.kind = kind;
        change.amount = amount;
        change.balanceBefore = QStringLiteral("00.00");
        change.balanceAfter = QStringLiteral("00.00");
        QVERIFY(m_writer.recordBalanceChange(change));
    }
    // Goes straight to the connection with an INSERT. The date is stored as text in the same long
    // format that charges use for their day, so the two can be matched.
    void salesEntry(QDate day, const QString& money)
    {
        QVERIFY(m_db.connection()->run(QStringLiteral("INSERT INTO financial (money, date) VALUES (?, ?)"),
            {money, formatDate(DateTime::fromLocal(day.year(), day.month(), day.day()), DateFormat::YearMonthDayLong)}));
    }

private:
    LocalDatabase& m_db;
    BooksWriter m_writer;
};

// The report read with kept parts and read plainly, compared to the last digit.
void compareWithPlain(LocalDatabase& db, QDate first, QDate last, QDate today, PeriodReport* kept = nullptr)
{
    // Passing today is what tells this reading which days are past. The call also leaves parts
    // behind, and tests use it to get days kept.
    const auto cached = reports::compute(*db.connection(), first, last, nullptr, today);
    QVERIFY2(cached.ok(), qPrintable(cached.error()));
    const auto plain = reports::readPlain(*db.connection(), first, last);
    QVERIFY2(plain.ok(), qPrintable(plain.error()));
    // Put into the failure message, since a test may compare many periods in a loop.
    const QByteArray period = (first.toString(Qt::ISODate) + QStringLiteral(" to ") + last.toString(Qt::ISODate)).toUtf8();
    // Two differing reports are first compared as text, which shows the figure that is off. The
    // check after it catches a difference in something the text leaves out, such as the period's
    // two ends.
    if (!(*cached == *plain))
        QCOMPARE(describe(*cached) + QStringLiteral("\n") + QString::fromUtf8(period),
            describe(*plain) + QStringLiteral("\n") + QString::fromUtf8(period));
    QVERIFY2(*cached == *plain, period.constData());
    // Reached only when both readings agree, so the caller's report stays as it was after a
    // failure.
    if (kept)
        *kept = *cached;
}

} // namespace

// Each row becomes one run of the test below. For refused texts the value column is just a filler
// and is not compared.
void TestBooks::amountsAreTypedAsPrices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "50" << true << 50.0;
    QTest::newRow("pesewas") << "12.50" << true << 12.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("spaces") << " 7 " << true << 7.0;
    // An empty field is accepted as zero. Whether zero will do is up to the caller: opening a
    // shift takes it, closing one does not.
    QTest::newRow("empty is nothing") << "" << true << 0.0;
    QTest::newRow("negative") << "-5" << false << 0.0;
    QTest::newRow("three decimals") << "1.234" << false << 0.0;
    // A general number parser would read this as 1000; here only plain digits with a point pass.
    QTest::newRow("exponent") << "1e3" << false << 0.0;
    QTest::newRow("words") << "fifty" << false << 0.0;
    QTest::newRow("beyond any drawer") << "10000000000000" << false << 0.0;
}
void TestBooks::amountsAreTypedAsPrices()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    const std::optional<double> amount = Shifts::parseAmount(text);
    // Accepting is checked first, because the amount may be read only when there is one.
    QCOMPARE(amount.has_value(), accepted);
    if (accepted)
        QCOMPARE(*amount, value);
}

// Kofi opens with a float of 50, sells two plays on two consoles over two hours, takes a payment and
// gives credit; Ama's log-in ends his shift, which is counted afterwards, 5.50 short.
void TestBooks::shiftFromOpeningToCount()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    Shifts shifts(c.db(), c.clock());
    BooksWriter books(c.db());
    // Charges are stamped with the test clock's present time, so moving the clock between calls is
    // what places them in a shift.
    auto charge = [&](qint64 record, const QString& console, double amount) {
        ChargeItemData item;
        item.chargedAt = c.clock().now();
        // Not a date on purpose of the check: the shift's sums come from the instants, so this
        // text must not matter to them.
        item.day = QStringLiteral("any day");
        item.recordId = record;
        item.console = console;
        item.consoleType = QStringLiteral("PS5");
        item.user = QStringLiteral("Guest");
        // Kofi is named on each charge, also on the one made in Ama's shift. The 12.0 still counts
        // as hers, so a charge goes to a shift by time and not by attendant.
        item.attendant = QStringLiteral("Kofi");
        item.portionSeconds = 1800;
        item.amount = amount;
        item.kind = QStringLiteral("Time up");
        QVERIFY(books.recordCharge(item));
    };
    auto balance = [&](const QString& kind, double amount) {
        BalanceChangeData change;
        change.changedAt = c.clock().now();
        change.customerId = 7;
        change.customer = QStringLiteral("Player One");
        change.kind = kind;
        change.amount = amount;
        change.balanceBefore = QStringLiteral("00.00");
        change.balanceAfter = QStringLiteral("1.0");
        QVERIFY(books.recordBalanceChange(change));
    };
    charge(1, QStringLiteral("PS 9"), 99.0); // before the shift: not its takings
    t.clock().advance(1min);

    // An amount that cannot be read refuses the opening, and the proper opening right after it
    // still succeeds.
    QVERIFY(!shifts.open(2, QStringLiteral("Kofi"), QStringLiteral("fifty")).ok());
    const Result<qint64> kofi = shifts.open(2, QStringLiteral("Kofi"), QStringLiteral("50"));
    QVERIFY2(kofi.ok(), qPrintable(kofi.error()));
    // Read with the clock unmoved since the opening, so it equals the shift's start exactly.
    const DateTime opened = c.clock().now();
    t.clock().advance(10min);
    charge(2, QStringLiteral("PS 1"), 30.0);
    balance(QStringLiteral("Pay"), 40.0);
    // Counted from the opening, the charges fall at 10 and 70 minutes, and Ama logs in at 120
    // minutes.
    t.clock().advance(60min);
    charge(2, QStringLiteral("PS 1"), 10.0);
    charge(3, QStringLiteral("PS 2"), 10.5);
    balance(QStringLiteral("Borrow"), 15.0);
    t.clock().advance(50min);

    // Opening her shift ends Kofi's. The empty text gives a float of zero.
    const Result<qint64> ama = shifts.open(3, QStringLiteral("Ama"), QString());
    QVERIFY(ama.ok());
    t.clock().advance(5min);
    charge(4, QStringLiteral("PS 2"), 12.0); // Ama's

    const auto current = shifts.current();
    // Two questions: whether the reading worked, and whether there is a current shift at all.
    QVERIFY(current.ok() && current->has_value());
    QCOMPARE((*current)->id, *ama);
    QCOMPARE((*current)->openingFloat, 0.0);

    auto report = shifts.report(*kofi);
    QVERIFY2(report.ok(), qPrintable(report.error()));
    QVERIFY(!report->shift.current() && !report->shift.closed()); // ended by Ama's log-in, not yet counted
    QCOMPARE(report->shift.openedAt, opened);
    // The report runs to Ama's log-in, not to the present time five minutes later.
    QCOMPARE(report->until, opened + 120min);
    // 30 + 10 + 10.5; the 99 charged before the opening and Ama's 12 stay out.
    QCOMPARE(report->takings, 50.5);
    // Record 2 was charged twice but is one play, so three charges make two plays.
    QCOMPARE(report->playsSold, 2);
    QCOMPARE(report->secondsSold, qint64(3 * 1800));
    // PS 1 has 30 + 10. These shares have no start, so theirs is a default DateTime.
    QCOMPARE(report->byConsole,
        (QList<ShiftReport::Share> {
            {QStringLiteral("PS 1"), DateTime(), 40.0}, {QStringLiteral("PS 2"), DateTime(), 10.5}}));
    // The charges at 10 and 70 minutes lie an hour apart and so fall into two hours: 30.0 in the
    // first, 10 + 10.5 = 20.5 in the second.
    QCOMPARE(report->byHour.size(), 2);
    QCOMPARE(report->byHour.at(0).amount, 30.0);
    QCOMPARE(report->byHour.at(1).amount, 20.5);
    QVERIFY(report->byHour.at(0).start < report->byHour.at(1).start);
    QCOMPARE(report->payments, 40.0);
    QCOMPARE(report->credit, 15.0);
    QCOMPARE(report->expectedCash(), 125.5); // 50 + 50.5 + 40 - 15

    QVERIFY(!shifts.close(*kofi, QString()).ok()); // a count must be typed
    // Neither refusal closes the shift, so the proper count after them is accepted.
    QVERIFY(!shifts.close(*kofi, QStringLiteral("-1")).ok());
    QVERIFY(shifts.close(*kofi, QStringLiteral("120")));
    report = shifts.report(*kofi);
    QVERIFY(report->shift.closed());
    QCOMPARE(report->until, opened + 120min); // counting later does not stretch the shift
    QCOMPARE(report->shift.countedCash, 120.0);
    // Counted less expected: 120 - 125.5, negative when cash is short.
    QCOMPARE(report->difference(), -5.5);
    // A shift is counted once. The second count is turned down with a message, and the 120 of the
    // first stays.
    const Status again = shifts.close(*kofi, QStringLiteral("125.50"));
    QVERIFY(!again.ok());
    QCOMPARE(again.error(), QStringLiteral("This shift was closed already"));
    QCOMPARE(shifts.report(*kofi)->shift.countedCash, 120.0);

    // Ama's shift goes on; the list shows the latest first.
    QCOMPARE((*shifts.current())->id, *ama);
    // Opening, ending and counting have left two shifts in the list, one for each successful
    // opening.
    const auto all = shifts.list();
    QCOMPARE(all->size(), 2);
    QCOMPARE(all->at(0).id, *ama);
    QCOMPARE(shifts.report(*ama)->takings, 12.0);
}

void TestBooks::closingTheCurrentShiftEndsIt()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    Shifts shifts(c.db(), c.clock());
    // No charges and no payments follow, so the cash expected at the end is just the float of 20.
    const qint64 id = *shifts.open(2, QStringLiteral("Kofi"), QStringLiteral("20"));
    t.clock().advance(3h);
    QVERIFY(shifts.close(id, QStringLiteral("20.00")));
    // Unlike Kofi's shift in the test above, nobody logged in after this one, so counting is also
    // what ends it and no shift is current.
    QVERIFY(!shifts.current()->has_value());
    const auto report = shifts.report(id);
    // Ended and counted in one step, hence at the same instant.
    QCOMPARE(report->shift.endedAt, report->shift.closedAt);
    QCOMPARE(report->difference(), 0.0);
    QVERIFY(!shifts.close(id, QStringLiteral("20")).ok());
}

// Three days of a lounge: two consoles of two types, two attendants, named customers and guests,
// a charge the day after the period, balance changes, and a first day whose sales entry holds 20
// charged before the books began.
void TestBooks::periodReportSumsTheBooks()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    BooksWriter books(c.db());
    // Local times in December 2026, so days and hours here are those the report groups by.
    auto at = [](int day, int hour, int minute = 0) { return DateTime::fromLocal(2026, 12, day, hour, minute); };
    auto dayText = [&](int day) { return formatDate(at(day, 0), DateFormat::YearMonthDayLong); };
    auto charge = [&](DateTime when, qint64 record, const QString& console, const QString& type, const QString& user,
                      const QString& attendant, qint64 seconds, double amount) {
        ChargeItemData item;
        item.chargedAt = when;
        // The day text always follows from the charge's instant here, unlike in the tests that
        // charge to the day before.
        item.day = formatDate(when, DateFormat::YearMonthDayLong);
        item.recordId = record;
        item.console = console;
        item.consoleType = type;
        item.user = user;
        item.attendant = attendant;
        item.portionSeconds = seconds;
        item.amount = amount;
        item.kind = QStringLiteral("Time up");
        QVERIFY(books.recordCharge(item));
    };
    // The instant is the end of the portion: 5400 seconds back from 14:30 is 13:00, and occupancy
    // is spread over the hours between.
    charge(at(14, 14, 30), 1, "PS 1", "PS5", "Ama", "Kofi", 5400, 30.0); // 13:00-14:30
    charge(at(14, 16), 2, "PS 2", "PS4", "Guest", "Kofi", 1800, 10.0);
    charge(at(15, 10), 3, "PS 1", "PS5", "Ama", "Esi", 3600, 20.0);
    charge(at(15, 11), 3, "PS 1", "PS5", "Ama", "Esi", 1800, 12.5); // the same play, added time
    charge(at(16, 20), 4, "PS 2", "PS4", "Yaw", "Esi", 3600, 15.0);
    charge(at(17, 9), 5, "PS 2", "PS4", "Yaw", "Esi", 3600, 99.0); // after the period
    // The payment of the 18th lies after the period and must not be summed.
    for (const auto& [kind, amount, day] : {std::tuple{"Pay", 40.0, 14}, {"Borrow", 5.0, 15}, {"Pay", 1.0, 18}}) {
        BalanceChangeData change;
        change.changedAt = at(day, 12);
        change.kind = QString::fromLatin1(kind);
        change.amount = amount;
        QVERIFY(books.recordBalanceChange(change));
    }
    // Only the 14th differs from its items, 60 against 30 + 10. The 15th has 20 + 12.5 = 32.5 and
    // the 16th 15, so both match.
    for (const auto& [day, money] : {std::pair{14, "60.0"}, {15, "32.5"}, {16, "15.0"}, {17, "99.0"}})
        QVERIFY(c.db().connection()->run(QStringLiteral("INSERT INTO financial (money, date) VALUES (?, ?)"),
                                         {QString::fromLatin1(money), dayText(day)}));

    // Both dates are included: the period ends at the first instant of the 17th.
    const auto report = reports::compute(*c.db().connection(), QDate(2026, 12, 14), QDate(2026, 12, 16));
    QVERIFY2(report.ok(), qPrintable(report.error()));
    QCOMPARE(report->from, at(14, 0));
    QCOMPARE(report->until, at(17, 0));
    // 30 + 10 + 20 + 12.5 + 15, without the 99 of the 17th.
    QCOMPARE(report->takings, 87.5);
    // Five charges but four plays, as record 3 was charged twice.
    QCOMPARE(report->plays, 4);
    QCOMPARE(report->secondsSold, qint64(5400 + 1800 + 3600 + 1800 + 3600));
    QCOMPARE(report->payments, 40.0);
    QCOMPARE(report->credit, 5.0);
    using Share = PeriodReport::Share;
    // The lists are compared in order as well: days by date, here and in the lists below the
    // larger amount first, so PS5 stands before PS4.
    QCOMPARE(report->perDay, (QList<Share>{{dayText(14), 40.0}, {dayText(15), 32.5}, {dayText(16), 15.0}}));
    QCOMPARE(report->perConsole, (QList<Share>{{"PS 1", 62.5}, {"PS 2", 25.0}}));
    QCOMPARE(report->perConsoleType, (QList<Share>{{"PS5", 62.5}, {"PS4", 25.0}}));
    // Esi sold 20 + 12.5 + 15, Kofi 30 + 10.
    QCOMPARE(report->perAttendant, (QList<Share>{{"Esi", 47.5}, {"Kofi", 40.0}}));
    using Occupancy = PeriodReport::Occupancy;
    // Hours of the day are added over the whole period. PS 1 has 13:00-14:30 from the 14th, then
    // 9:00-10:00 and 10:30-11:00 from the 15th; PS 2 has 15:30-16:00 and 19:00-20:00.
    QCOMPARE(report->occupancy, (QList<Occupancy>{{"PS 1", 9, 1.0}, {"PS 1", 10, 0.5}, {"PS 1", 13, 1.0}, {"PS 1", 14, 0.5},
                                                  {"PS 2", 15, 0.5}, {"PS 2", 19, 1.0}}));
    using Customer = PeriodReport::Customer;
    // Ama's plays 1 and 3 give 30 + 20 + 12.5 = 62.5. The guest's 10 is in the takings but not in
    // this list.
    QCOMPARE(report->busiestCustomers, (QList<Customer>{{"Ama", 2, 62.5}, {"Yaw", 1, 15.0}}));
    // 60 in the sales entry less 40 in items. Days whose entry equals their items are not listed.
    QCOMPARE(report->unitemised, (QList<PeriodReport::Unitemised>{{dayText(14), 20.0}}));

    // A period with nothing charged is empty, not an error.
    const auto empty = reports::compute(*c.db().connection(), QDate(2025, 1, 1), QDate(2025, 1, 7));
    QVERIFY(empty.ok());
    QCOMPARE(empty->takings, 0.0);
    QVERIFY(empty->perDay.isEmpty() && empty->unitemised.isEmpty());

    // Cancelled: it stops and says so.
    const std::atomic<bool> cancelled{true};
    // One transaction around the 5000 charges, so that they are committed together and not one by
    // one.
    QVERIFY(c.db().transaction([&]() -> Status {
        for (int i = 0; i < 5000; ++i)
            charge(at(15, 8), 100 + i, "PS 3", "PS5", "Guest", "Esi", 60, 1.0);
        return {};
    }));
    const auto stopped = reports::compute(*c.db().connection(), QDate(2026, 12, 14), QDate(2026, 12, 16), &cancelled);
    QVERIFY(!stopped.ok());
    QCOMPARE(stopped.error(), QStringLiteral("interrupted"));
}

void TestBooks::exportIsQuotedAndWhole()
{
    // The rows hold one case each: a comma, quotes, a line break, and texts beginning with =, @
    // and +.
    const QByteArray text = reportexport::csv({{"Name", "Takings (GH₵)"},
                                               {"Ama, Kofi", "12.50"},
                                               {"The \"Boss\"", "-5.50"},
                                               {"two\nlines", "=1+1"},
                                               {"@sum", "+233"}});
    // The bytes start with the UTF-8 byte order mark and rows end in CR LF. A field with a comma,
    // a quote or a line break is quoted and its quotes are doubled. A text a spreadsheet would
    // take for a formula gets an apostrophe in front, while the negative amount -5.50 stays a
    // number.
    QCOMPARE(text, QByteArray("\xEF\xBB\xBF"
                              "Name,Takings (GH\xE2\x82\xB5)\r\n"
                              "\"Ama, Kofi\",12.50\r\n"
                              "\"The \"\"Boss\"\"\",-5.50\r\n"
                              "\"two\nlines\",'=1+1\r\n"
                              "'@sum,'+233\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    // Read back and compared byte for byte, so line ends must not be translated on the way.
    QVERIFY(reportexport::writeWhole(path, text));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), text);
    written.close();

    // A folder that is not there, or a file where the folder should be: said, and nothing written.
    const QString missing = dir.filePath(QStringLiteral("gone/report.csv"));
    const Status noFolder = reportexport::writeWhole(missing, text);
    QVERIFY(!noFolder.ok());
    // The message names the path, so that the owner can see which file was meant.
    QVERIFY2(noFolder.error().contains(missing), qPrintable(noFolder.error()));
    QVERIFY(!QFile::exists(missing));
    // Here a part of the path is a file, so no folder can be found or made under that name.
    const Status underAFile = reportexport::writeWhole(path + QStringLiteral("/inner.csv"), text);
    QVERIFY(!underAFile.ok());
    // Hidden files are listed too: neither failed write may leave a temporary file beside the
    // report.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.csv")});
}

namespace {

// Inserts a finished play and returns its id. Only the user and the total differ between calls;
// the total is set here without any charge item, so the tests can make the two disagree.
qint64 addPlay(LocalDatabase& db, const QString& user, double cost)
{
    RecordCompanion r;
    r.user = user;
    r.console = QStringLiteral("PS 1");
    r.timeRemaining = timeofday::zero();
    r.timePurchased = timeofday::make(1, 30);
    r.startTime = DateTime::fromLocal(2026, 12, 14, 13, 0);
    r.endTime = DateTime::fromLocal(2026, 12, 14, 14, 30);
    r.canDeleteRecord = false;
    r.timer = QStringLiteral("Kofi");
    r.timePurchasedList = QString();
    r.multiplayer = r.micSupport = r.timePaused = r.deleted = false;
    r.timeUp = r.moneyAdded = true;
    r.timeCost = cost;
    return db.insert(r).value();
}

} // namespace

// Plays with their totals and the items the books hold for them, written out of time order:
// "itemised" is charged twice (time up, then an owed portion), "before the books" was charged
// before itemising began, "not charged" never was, "partly" holds more than its items, and
// "resumed later" holds less (its total started again on a later day).
void TestBooks::playChargesAreItsItems_data()
{
    // The expected amounts follow from the play's total and its items: what the total holds beyond
    // the items is unitemised, and never less than zero.
    QTest::addColumn<QString>("play");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("kinds"); // in the order charged, with who sold each
    QTest::addColumn<double>("itemised");
    QTest::addColumn<double>("unitemised");
    // 30 + 12.5 equals the total of 42.5, so nothing is left over.
    QTest::newRow("itemised") << "itemised" << true << QStringList {"Time up by Kofi", "Owed by Esi"} << 42.5 << 0.0;
    QTest::newRow("before the books") << "before the books" << true << QStringList() << 0.0 << 25.0;
    QTest::newRow("not charged") << "not charged" << true << QStringList() << 0.0 << 0.0;
    // A total of 40 with one item of 15 leaves 25.
    QTest::newRow("partly") << "partly" << true << QStringList {"Pause by Esi"} << 15.0 << 25.0;
    // The items come to 20 + 10 = 30 but the total is only 10. The difference of -20 is shown as
    // zero.
    QTest::newRow("resumed later") << "resumed later" << true << QStringList {"Time up by Kofi", "Stop by Kofi"} << 30.0
                                   << 0.0;
    // An id without a play is no error: the reading succeeds and says that no record was found.
    QTest::newRow("no such play") << "gone" << false << QStringList() << 0.0 << 0.0;
}

void TestBooks::playChargesAreItsItems()
{
    QFETCH(QString, play);
    QFETCH(bool, found);
    QFETCH(QStringList, kinds);
    QFETCH(double, itemised);
    QFETCH(double, unitemised);

    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    BooksWriter books(db);
    // Rows name their play by a word, and this finds the id the database gave it.
    QHash<QString, qint64> ids;
    for (const auto& [name, cost] : {std::pair {"itemised", 42.5}, {"before the books", 25.0}, {"not charged", 0.0},
             {"partly", 40.0}, {"resumed later", 10.0}})
        ids.insert(QString::fromLatin1(name), addPlay(db, QString::fromLatin1(name), cost));
    // An id that none of the five plays inserted above has.
    ids.insert(QStringLiteral("gone"), 999);
    auto charge = [&](const char* name, int hour, const char* kind, const char* attendant, double amount) {
        ChargeItemData item;
        item.chargedAt = DateTime::fromLocal(2026, 12, 14, hour, 0);
        item.day = formatDate(item.chargedAt, DateFormat::YearMonthDayLong);
        item.recordId = ids.value(QString::fromLatin1(name));
        item.console = QStringLiteral("PS 1");
        item.consoleType = QStringLiteral("PS5");
        item.user = QString::fromLatin1(name);
        item.attendant = QString::fromLatin1(attendant);
        // The portion is derived from the hour, 14 giving 25200 seconds, so each item read back
        // can be checked against its own instant.
        item.portionSeconds = 1800 * hour;
        item.amount = amount;
        item.kind = QString::fromLatin1(kind);
        QVERIFY(books.recordCharge(item));
    };
    // Ids then run against time for this play, so reading in the order of writing would show
    // "Owed" first and fail.
    charge("itemised", 16, "Owed", "Esi", 12.5); // written first, charged last
    charge("itemised", 14, "Time up", "Kofi", 30.0);
    charge("partly", 15, "Pause", "Esi", 15.0);
    charge("resumed later", 14, "Time up", "Kofi", 20.0);
    charge("resumed later", 15, "Stop", "Kofi", 10.0);

    const Result<PlayCharges> charges = PlayCharges::read(*db.connection(), ids.value(play));
    QVERIFY2(charges.ok(), qPrintable(charges.error()));
    QCOMPARE(charges->recordFound, found);
    QStringList shown;
    // Starts out as a default DateTime, which must compare as no later than the first item.
    DateTime last;
    for (const ChargeItemData& item : charges->items) {
        QCOMPARE(item.recordId, ids.value(play));
        // Equal instants would pass; only a step back in time fails.
        QVERIFY(last <= item.chargedAt);
        last = item.chargedAt;
        QCOMPARE(item.portionSeconds, qint64(1800 * item.chargedAt.local().hour));
        shown << item.kind + QStringLiteral(" by ") + item.attendant;
    }
    QCOMPARE(shown, kinds);
    QCOMPARE(charges->itemised, itemised);
    QCOMPARE(charges->unitemised(), unitemised);

    // Read inside a transaction the caller holds, it leaves that transaction open.
    QVERIFY(db.transaction([&]() -> Status {
        const Result<PlayCharges> inside = PlayCharges::read(*db.connection(), ids.value(play));
        // A failed reading becomes a failed status, which makes the transaction call fail and with
        // it the check around it.
        return inside ? Status() : Status::failure(inside.error());
    }));
}

// Months of a lounge's books, written in no particular order: plays charged on several days and
// across months, portions across midnight, charges just before and after midnight and month ends,
// sales entries charged to the day before, named customers and guests, balance changes. Reports
// over random periods read with kept parts equal the plain reading to the last digit, also after
// rounds of backdated charges, changed and deleted rows.
void TestBooks::keptReportsAreThePlainReading()
{
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    Books books(db);
    // A fixed seed makes the generator give the same numbers on each run, so a failure can be
    // looked into again.
    QRandomGenerator random(20261218);
    const QDate start(2026, 9, 25);
    const QDate today(2026, 12, 18);
    // Counts both ends: from 25 September to 18 December is 84 days, so 85.
    const int days = int(start.daysTo(today)) + 1;
    // Guest stands twice, so about a third of the charges are by guests, who are not ranked among
    // the customers.
    const QStringList users = {"Ama", "Kofi", "Guest", "Esi", "Yaw", "Guest"};
    const QStringList consoles = {"PS 1", "PS 2", "PS 3", "PS 4"};
    // A quarter of the instants lie about midnight, a quarter about a month's end and the rest
    // anywhere in a day, because mistakes in cutting time into parts show at the edges.
    auto someInstant = [&]() {
        const QDate day = start.addDays(random.bounded(days));
        switch (random.bounded(4)) {
        case 0: // about midnight
            // Minutes run from 30 to 89, so the instant lies between 23:30 and 00:29 of the next
            // day.
            return DateTime::fromLocal(day.year(), day.month(), day.day(), 23, 30 + random.bounded(60));
        case 1: { // about a month's end
            const QDate end(day.year(), day.month(), day.daysInMonth());
            // Seconds run from 30 to 89, up to half a minute either side of the new month. For a
            // December day this is after today, so the books also hold charges that no past part
            // may contain.
            return DateTime::fromLocal(end.year(), end.month(), end.day(), 23, 59, 30 + random.bounded(60));
        }
        default:
            return DateTime::fromLocal(day.year(), day.month(), day.day(), random.bounded(24), random.bounded(60));
        }
    };
    auto someCharges = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const DateTime when = someInstant();
            // Names the previous sales day; about one charge in twenty is booked under it.
            const QString dayBefore = formatDate(when - std::chrono::hours(24), DateFormat::YearMonthDayLong);
            // With 300 record ids for 800 charges many plays are charged repeatedly, on different
            // days. Portions of up to four hours can reach back over midnight.
            books.charge(when, 1 + random.bounded(300), users.at(random.bounded(users.size())),
                random.bounded(1, 5000) / 100.0, random.bounded(4 * 3600), consoles.at(random.bounded(4)),
                random.bounded(2) ? QStringLiteral("Kofi") : QStringLiteral("Esi"),
                random.bounded(20) == 0 ? dayBefore : QString());
        }
        // One balance change for ten charges: 80 in the first load, 4 in each later round.
        for (int i = 0; i < count / 10; ++i)
            books.balance(someInstant(), random.bounded(2) ? QStringLiteral("Pay") : QStringLiteral("Borrow"),
                random.bounded(1, 3000) / 100.0);
    };
    QVERIFY(db.transaction([&]() -> Status {
        someCharges(800);
        // Sales entries have random amounts and are not matched to the charges, so the unitemised
        // figures are exercised as well.
        for (int i = 0; i < 30; ++i)
            books.salesEntry(start.addDays(random.bounded(days)), QStringLiteral("%1.50").arg(random.bounded(2000)));
        return {};
    }));

    // Each round first compares all its periods, which leaves parts kept, and then changes the
    // books beneath them for the next round to find.
    for (int round = 0; round < 5; ++round) {
        // The fixed periods are the whole span, two whole months, today alone, and yesterday with
        // today, where a kept day meets one that is not.
        QList<std::pair<QDate, QDate>> periods
            = {{start, today}, {QDate(2026, 10, 1), QDate(2026, 11, 30)}, {today, today}, {today.addDays(-1), today}};
        for (int i = 0; i < 12; ++i) {
            const QDate first = start.addDays(random.bounded(days));
            // A period has at most 80 days and may end up to three days after today.
            periods.append({first, std::min(today.addDays(3), first.addDays(random.bounded(80)))});
        }
        for (const auto& [first, last] : periods) {
            compareWithPlain(db, first, last, today);
            // A failed check inside the helper returns only from the helper, so the loop has to
            // ask and stop here.
            if (QTest::currentTestFailed())
                return;
        }
        if (round == 0) {
            // The past days and months are kept, summed; today is not.
            const QStringList parts = keptParts(db);
            // October lies wholly between the first day and today, so it is kept as one part and
            // not as 31 days.
            QVERIFY2(parts.contains(QStringLiteral("2026-10-01 month")), qPrintable(parts.join(u',')));
            QVERIFY(parts.contains(QStringLiteral("2026-12-17")));
            QVERIFY(!parts.contains(today.toString(Qt::ISODate)));
            // A claim left behind would mean a part that was begun and not summed.
            QVERIFY(std::none_of(parts.cbegin(), parts.cend(), [](const QString& p) { return p.endsWith(u"claimed"); }));
        }
        // Backdated charges (some of plays charged already), rows changed and deleted.
        QVERIFY(db.transaction([&]() -> Status {
            someCharges(40);
            // These changes go through the database's write call, which is told the table's name,
            // and not straight to the connection as the sales entries do.
            auto run = [&](const QString& sql, const QList<sql::Value>& args) {
                const auto done = db.write(QStringLiteral("charge_item"), sql, args);
                return done ? Status() : Status::failure(done.error());
            };
            // Ids 1 to 800 are those of the first load. One that was deleted before matches no
            // row, which is not an error.
            for (int i = 0; i < 4; ++i) {
                if (Status s = run(QStringLiteral("DELETE FROM charge_item WHERE id = ?"), {qint64(1 + random.bounded(800))}); !s)
                    return s;
                if (Status s = run(QStringLiteral("UPDATE charge_item SET amount = amount + 1.25 WHERE id = ?"),
                        {qint64(1 + random.bounded(800))});
                    !s)
                    return s;
                // Only the instant moves. The day text stays, so afterwards the two may name
                // different days.
                if (Status s = run(QStringLiteral("UPDATE charge_item SET charged_at = ? WHERE id = ?"),
                        {someInstant().secondsSinceEpoch(), qint64(1 + random.bounded(800))});
                    !s)
                    return s;
            }
            // Ids up to 80 cover the balance changes of the first load.
            const auto gone = db.write(QStringLiteral("balance_change"),
                QStringLiteral("DELETE FROM balance_change WHERE id = ?"), {qint64(1 + random.bounded(80))});
            return gone ? Status() : Status::failure(gone.error());
        }));
    }
}

// A kept day (Ama's play 1 and Yaw's play 2 on the 10th) is dropped by the write that changes it, in
// the write's own transaction, and the next report holds the write; the 12th (Esi's play 3) stays.
void TestBooks::writesDropTheKeptDaysTheyChange_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<double>("takings"); // of the 10th to today, after the write
    // Play 3 counts here although its amount is zero, so the books start with three plays and
    // takings of 30.
    QTest::addColumn<int>("plays");
    QTest::newRow("a charge backdated into the day") << "backdated" << 42.5 << 4;
    // The charge is on the 18th, yet the 10th must go too: play 1 now has charges on both days and
    // still counts once, so there are 3 plays and not 4.
    QTest::newRow("a charge today of a play charged that day") << "same play today" << 42.5 << 3;
    // A payment is not takings, so both figures stay, but the day's payments have changed.
    QTest::newRow("a balance change backdated into the day") << "balance" << 30.0 << 3;
    // Play 1 had this one charge, so its 20 and the play itself both go.
    QTest::newRow("a charge deleted") << "deleted" << 10.0 << 2;
    QTest::newRow("a charge's amount changed") << "amount" << 31.0 << 3;
    // The 11th is inside the period, so the totals do not change, only the day they fall on.
    QTest::newRow("a charge moved to another day") << "moved" << 30.0 << 3;
}

void TestBooks::writesDropTheKeptDaysTheyChange()
{
    QFETCH(QString, write);
    QFETCH(double, takings);
    QFETCH(int, plays);
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    Books books(db);
    const QDate tenth(2026, 12, 10);
    const QDate today(2026, 12, 18);
    auto at = [](int day, int hour) { return DateTime::fromLocal(2026, 12, day, hour, 0); };
    books.charge(at(10, 14), 1, QStringLiteral("Ama"), 20.0);
    books.charge(at(10, 15), 2, QStringLiteral("Yaw"), 10.0);
    // With no amount and no seconds it adds nothing to the sums, but it gives the 12th a part that
    // unrelated writes must leave alone.
    books.charge(at(12, 15), 3, QStringLiteral("Esi"), 0.0, 0); // a day kept beside
    PeriodReport before;
    // Besides checking the starting figures, this first report is what gets the two days kept.
    compareWithPlain(db, tenth, today, today, &before);
    QCOMPARE(before.takings, 30.0);
    QVERIFY2(hasPart(db, tenth), qPrintable(keptParts(db).join(u',')));
    QVERIFY(hasPart(db, QDate(2026, 12, 12)));

    QVERIFY(db.transaction([&]() -> Status {
        // The results of the direct writes are dropped here. A write that did nothing would show
        // in the parts checked below or in the figures after the transaction.
        if (write == QLatin1String("backdated"))
            books.charge(at(10, 20), 9, QStringLiteral("Guest"), 12.5);
        else if (write == QLatin1String("same play today"))
            books.charge(at(18, 9), 1, QStringLiteral("Ama"), 12.5);
        else if (write == QLatin1String("balance"))
            books.balance(at(10, 16), QStringLiteral("Pay"), 5.0);
        else if (write == QLatin1String("deleted"))
            (void)db.remove(QStringLiteral("charge_item"), QStringLiteral("record_id = 1"));
        else if (write == QLatin1String("amount"))
            (void)db.write(QStringLiteral("charge_item"),
                QStringLiteral("UPDATE charge_item SET amount = 21.0 WHERE record_id = 1"));
        else if (write == QLatin1String("moved"))
            (void)db.write(QStringLiteral("charge_item"),
                QStringLiteral("UPDATE charge_item SET charged_at = ? WHERE record_id = 2"),
                {at(11, 9).secondsSinceEpoch()});
        // Gone already inside the write's transaction; the other day stays.
        if (hasPart(db, tenth))
            return Status::failure(QStringLiteral("the 10th is still kept: ") + keptParts(db).join(u','));
        // Dropping everything would keep reports right too, so this makes sure that only the day
        // concerned goes.
        return hasPart(db, QDate(2026, 12, 12)) ? Status() : Status::failure(QStringLiteral("the 12th was dropped"));
    }));
    PeriodReport after;
    // The new report sums the 10th again and keeps it, as the last check confirms.
    compareWithPlain(db, tenth, today, today, &after);
    QCOMPARE(after.takings, takings);
    QCOMPARE(after.plays, plays);
    QVERIFY(hasPart(db, tenth));
}

// Parts that cannot be written (a full disk) are not kept; the report is read all the same.
void TestBooks::aReportWhosePartsCannotBeKeptIsReadAllTheSame()
{
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    Books books(db);
    books.charge(DateTime::fromLocal(2026, 12, 10, 14, 0), 1, QStringLiteral("Ama"), 20.0);
    // The same play again on another day: takings of 25 from one play.
    books.charge(DateTime::fromLocal(2026, 12, 18, 9, 0), 1, QStringLiteral("Ama"), 5.0);
    // Switched on only after the charges are written, as they need the disk as well.
    sql::faults::setDiskFull(true);
    // The switch is global, so it must be reset also when a check returns early; otherwise later
    // tests would run with a full disk.
    const auto restore = qScopeGuard([] { sql::faults::setDiskFull(false); });
    PeriodReport report;
    compareWithPlain(db, QDate(2026, 12, 1), QDate(2026, 12, 18), QDate(2026, 12, 18), &report);
    QCOMPARE(report.takings, 25.0);
    QCOMPARE(report.plays, 1);
    QVERIFY(keptParts(db).isEmpty());
}

// The days before today are summed ahead of any report, on a reading connection of their own:
// whole past months as one part each, the other past days one by one, none left claimed, today
// never; the report then reads them and stays the plain reading.
void TestBooks::pastDaysAreKeptAheadOfTheFirstReport()
{
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    sql::Connection reading;
    // The call returns the error as text, and an empty text means the connection is open.
    const QString opened = ReadWorker::openReading(reading, db.path());
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    const QDate today(2026, 12, 18);
    QVERIFY(reports::keepPastDays(reading, today).ok()); // no books yet: nothing to do
    QVERIFY(keptParts(db).isEmpty());

    Books books(db);
    books.charge(DateTime::fromLocal(2026, 11, 3, 14, 0), 1, QStringLiteral("Ama"), 20.0);
    // Play 2 is charged on both sides of midnight, so two kept days each hold part of it, and the
    // report must still count it once.
    books.charge(DateTime::fromLocal(2026, 12, 10, 23, 30), 2, QStringLiteral("Kofi"), 7.5);
    books.charge(DateTime::fromLocal(2026, 12, 11, 0, 20), 2, QStringLiteral("Kofi"), 2.5);
    books.charge(DateTime::fromLocal(2026, 12, 18, 9, 0), 3, QStringLiteral("Ama"), 5.0);
    // No report has been asked for yet, so the parts found next come from this call alone.
    QVERIFY(reports::keepPastDays(reading, today).ok());
    const QStringList kept = keptParts(db);
    // November is over, so its single charge leads to one part for the month. December is still
    // running and is kept by days.
    QVERIFY2(kept.contains(QStringLiteral("2026-11-01 month")), qPrintable(kept.join(QStringLiteral(", "))));
    QVERIFY(hasPart(db, QDate(2026, 12, 10)));
    QVERIFY(hasPart(db, QDate(2026, 12, 11)));
    QVERIFY(!hasPart(db, today));
    for (const QString& part : kept)
        QVERIFY2(!part.endsWith(QLatin1String("claimed")), qPrintable(part));

    PeriodReport report;
    compareWithPlain(db, QDate(2026, 11, 1), today, today, &report);
    // 20 + 7.5 + 2.5 + 5, the last from today, which is read from the books themselves.
    QCOMPARE(report.takings, 35.0);
    QCOMPARE(report.plays, 3);
}

// Days kept in one time zone are not served in another: their instants differ, and so do the
// hours of the day their play time falls in.
void TestBooks::anotherTimeZoneIsNotServedKeptParts()
{
    // A null value means the variable was not set, which differs from an empty one; the guard
    // below puts back the right one of the two.
    const QByteArray zoneBefore = qgetenv("TZ");
    // The time zone belongs to the whole process, so it is restored on each way out of the test.
    const auto restore = qScopeGuard([&] {
        if (zoneBefore.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zoneBefore);
        tzset();
    });
    qputenv("TZ", "Africa/Accra");
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    Books books(db);
    // The number is the start of 1 December 2025 in UTC, which is also Accra's time. Charge 1
    // falls at 00:50 on the 2nd with play time from 23:20 the evening before, charge 10 at 08:20
    // on the 11th.
    for (int day = 1; day <= 10; ++day)
        books.charge(DateTime::fromSeconds(1764547200 + day * 86400 + day * 3000), day, QStringLiteral("Ama"),
            day * 1.5, 5400, QStringLiteral("PS %1").arg(day % 3));
    const QDate first(2025, 12, 1);
    const QDate last(2025, 12, 20);
    const QDate today(2025, 12, 20);
    PeriodReport inAccra;
    compareWithPlain(db, first, last, today, &inAccra);
    // Parts made under Accra's time are now in the database, ready to be wrongly used by the zones
    // below.
    QVERIFY(hasPart(db, QDate(2025, 12, 5)));

    // The parts stay in the database from one zone to the next, and the last turn comes back to
    // the first zone.
    for (const char* zone : {"America/New_York", "Europe/London", "Africa/Accra"}) {
        qputenv("TZ", zone);
        tzset();
        PeriodReport there;
        compareWithPlain(db, first, last, today, &there);
        // New York is five hours behind, so play time falls in other hours of the day. London in
        // December has the same time as Accra, so there the hours must be equal.
        QCOMPARE(there.occupancy == inAccra.occupancy, QByteArray(zone) != "America/New_York");
    }
}

// No widgets are used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
