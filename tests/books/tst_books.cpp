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
#include "db/Records.h"
#include "support/TestContext.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace std::chrono_literals;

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
};

void TestBooks::amountsAreTypedAsPrices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "50" << true << 50.0;
    QTest::newRow("pesewas") << "12.50" << true << 12.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("spaces") << " 7 " << true << 7.0;
    QTest::newRow("empty is nothing") << "" << true << 0.0;
    QTest::newRow("negative") << "-5" << false << 0.0;
    QTest::newRow("three decimals") << "1.234" << false << 0.0;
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
    auto charge = [&](qint64 record, const QString& console, double amount) {
        ChargeItemData item;
        item.chargedAt = c.clock().now();
        item.day = QStringLiteral("any day");
        item.recordId = record;
        item.console = console;
        item.consoleType = QStringLiteral("PS5");
        item.user = QStringLiteral("Guest");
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

    QVERIFY(!shifts.open(2, QStringLiteral("Kofi"), QStringLiteral("fifty")).ok());
    const Result<qint64> kofi = shifts.open(2, QStringLiteral("Kofi"), QStringLiteral("50"));
    QVERIFY2(kofi.ok(), qPrintable(kofi.error()));
    const DateTime opened = c.clock().now();
    t.clock().advance(10min);
    charge(2, QStringLiteral("PS 1"), 30.0);
    balance(QStringLiteral("Pay"), 40.0);
    t.clock().advance(60min);
    charge(2, QStringLiteral("PS 1"), 10.0);
    charge(3, QStringLiteral("PS 2"), 10.5);
    balance(QStringLiteral("Borrow"), 15.0);
    t.clock().advance(50min);

    const Result<qint64> ama = shifts.open(3, QStringLiteral("Ama"), QString());
    QVERIFY(ama.ok());
    t.clock().advance(5min);
    charge(4, QStringLiteral("PS 2"), 12.0); // Ama's

    const auto current = shifts.current();
    QVERIFY(current.ok() && current->has_value());
    QCOMPARE((*current)->id, *ama);
    QCOMPARE((*current)->openingFloat, 0.0);

    auto report = shifts.report(*kofi);
    QVERIFY2(report.ok(), qPrintable(report.error()));
    QVERIFY(!report->shift.current() && !report->shift.closed()); // ended by Ama's log-in, not yet counted
    QCOMPARE(report->shift.openedAt, opened);
    QCOMPARE(report->until, opened + 120min);
    QCOMPARE(report->takings, 50.5);
    QCOMPARE(report->playsSold, 2);
    QCOMPARE(report->secondsSold, qint64(3 * 1800));
    QCOMPARE(report->byConsole,
        (QList<ShiftReport::Share> {
            {QStringLiteral("PS 1"), DateTime(), 40.0}, {QStringLiteral("PS 2"), DateTime(), 10.5}}));
    QCOMPARE(report->byHour.size(), 2);
    QCOMPARE(report->byHour.at(0).amount, 30.0);
    QCOMPARE(report->byHour.at(1).amount, 20.5);
    QVERIFY(report->byHour.at(0).start < report->byHour.at(1).start);
    QCOMPARE(report->payments, 40.0);
    QCOMPARE(report->credit, 15.0);
    QCOMPARE(report->expectedCash(), 125.5); // 50 + 50.5 + 40 - 15

    QVERIFY(!shifts.close(*kofi, QString()).ok()); // a count must be typed
    QVERIFY(!shifts.close(*kofi, QStringLiteral("-1")).ok());
    QVERIFY(shifts.close(*kofi, QStringLiteral("120")));
    report = shifts.report(*kofi);
    QVERIFY(report->shift.closed());
    QCOMPARE(report->until, opened + 120min); // counting later does not stretch the shift
    QCOMPARE(report->shift.countedCash, 120.0);
    QCOMPARE(report->difference(), -5.5);
    const Status again = shifts.close(*kofi, QStringLiteral("125.50"));
    QVERIFY(!again.ok());
    QCOMPARE(again.error(), QStringLiteral("This shift was closed already"));
    QCOMPARE(shifts.report(*kofi)->shift.countedCash, 120.0);

    // Ama's shift goes on; the list shows the latest first.
    QCOMPARE((*shifts.current())->id, *ama);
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
    const qint64 id = *shifts.open(2, QStringLiteral("Kofi"), QStringLiteral("20"));
    t.clock().advance(3h);
    QVERIFY(shifts.close(id, QStringLiteral("20.00")));
    QVERIFY(!shifts.current()->has_value());
    const auto report = shifts.report(id);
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
    auto at = [](int day, int hour, int minute = 0) { return DateTime::fromLocal(2026, 12, day, hour, minute); };
    auto dayText = [&](int day) { return formatDate(at(day, 0), DateFormat::YearMonthDayLong); };
    auto charge = [&](DateTime when, qint64 record, const QString& console, const QString& type, const QString& user,
                      const QString& attendant, qint64 seconds, double amount) {
        ChargeItemData item;
        item.chargedAt = when;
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
    charge(at(14, 14, 30), 1, "PS 1", "PS5", "Ama", "Kofi", 5400, 30.0); // 13:00-14:30
    charge(at(14, 16), 2, "PS 2", "PS4", "Guest", "Kofi", 1800, 10.0);
    charge(at(15, 10), 3, "PS 1", "PS5", "Ama", "Esi", 3600, 20.0);
    charge(at(15, 11), 3, "PS 1", "PS5", "Ama", "Esi", 1800, 12.5); // the same play, added time
    charge(at(16, 20), 4, "PS 2", "PS4", "Yaw", "Esi", 3600, 15.0);
    charge(at(17, 9), 5, "PS 2", "PS4", "Yaw", "Esi", 3600, 99.0); // after the period
    for (const auto& [kind, amount, day] : {std::tuple{"Pay", 40.0, 14}, {"Borrow", 5.0, 15}, {"Pay", 1.0, 18}}) {
        BalanceChangeData change;
        change.changedAt = at(day, 12);
        change.kind = QString::fromLatin1(kind);
        change.amount = amount;
        QVERIFY(books.recordBalanceChange(change));
    }
    for (const auto& [day, money] : {std::pair{14, "60.0"}, {15, "32.5"}, {16, "15.0"}, {17, "99.0"}})
        QVERIFY(c.db().connection()->run(QStringLiteral("INSERT INTO financial (money, date) VALUES (?, ?)"),
                                         {QString::fromLatin1(money), dayText(day)}));

    const auto report = reports::compute(*c.db().connection(), QDate(2026, 12, 14), QDate(2026, 12, 16));
    QVERIFY2(report.ok(), qPrintable(report.error()));
    QCOMPARE(report->from, at(14, 0));
    QCOMPARE(report->until, at(17, 0));
    QCOMPARE(report->takings, 87.5);
    QCOMPARE(report->plays, 4);
    QCOMPARE(report->secondsSold, qint64(5400 + 1800 + 3600 + 1800 + 3600));
    QCOMPARE(report->payments, 40.0);
    QCOMPARE(report->credit, 5.0);
    using Share = PeriodReport::Share;
    QCOMPARE(report->perDay, (QList<Share>{{dayText(14), 40.0}, {dayText(15), 32.5}, {dayText(16), 15.0}}));
    QCOMPARE(report->perConsole, (QList<Share>{{"PS 1", 62.5}, {"PS 2", 25.0}}));
    QCOMPARE(report->perConsoleType, (QList<Share>{{"PS5", 62.5}, {"PS4", 25.0}}));
    QCOMPARE(report->perAttendant, (QList<Share>{{"Esi", 47.5}, {"Kofi", 40.0}}));
    using Occupancy = PeriodReport::Occupancy;
    QCOMPARE(report->occupancy, (QList<Occupancy>{{"PS 1", 9, 1.0}, {"PS 1", 10, 0.5}, {"PS 1", 13, 1.0}, {"PS 1", 14, 0.5},
                                                  {"PS 2", 15, 0.5}, {"PS 2", 19, 1.0}}));
    using Customer = PeriodReport::Customer;
    QCOMPARE(report->busiestCustomers, (QList<Customer>{{"Ama", 2, 62.5}, {"Yaw", 1, 15.0}}));
    QCOMPARE(report->unitemised, (QList<PeriodReport::Unitemised>{{dayText(14), 20.0}}));

    // A period with nothing charged is empty, not an error.
    const auto empty = reports::compute(*c.db().connection(), QDate(2025, 1, 1), QDate(2025, 1, 7));
    QVERIFY(empty.ok());
    QCOMPARE(empty->takings, 0.0);
    QVERIFY(empty->perDay.isEmpty() && empty->unitemised.isEmpty());

    // Cancelled: it stops and says so.
    const std::atomic<bool> cancelled{true};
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
    const QByteArray text = reportexport::csv({{"Name", "Takings (GH₵)"},
                                               {"Ama, Kofi", "12.50"},
                                               {"The \"Boss\"", "-5.50"},
                                               {"two\nlines", "=1+1"},
                                               {"@sum", "+233"}});
    QCOMPARE(text, QByteArray("\xEF\xBB\xBF"
                              "Name,Takings (GH\xE2\x82\xB5)\r\n"
                              "\"Ama, Kofi\",12.50\r\n"
                              "\"The \"\"Boss\"\"\",-5.50\r\n"
                              "\"two\nlines\",'=1+1\r\n"
                              "'@sum,'+233\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QVERIFY(reportexport::writeWhole(path, text));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), text);
    written.close();

    // A folder that is not there, or a file where the folder should be: said, and nothing written.
    const QString missing = dir.filePath(QStringLiteral("gone/report.csv"));
    const Status noFolder = reportexport::writeWhole(missing, text);
    QVERIFY(!noFolder.ok());
    QVERIFY2(noFolder.error().contains(missing), qPrintable(noFolder.error()));
    QVERIFY(!QFile::exists(missing));
    const Status underAFile = reportexport::writeWhole(path + QStringLiteral("/inner.csv"), text);
    QVERIFY(!underAFile.ok());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.csv")});
}

namespace {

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
    QTest::addColumn<QString>("play");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("kinds"); // in the order charged, with who sold each
    QTest::addColumn<double>("itemised");
    QTest::addColumn<double>("unitemised");
    QTest::newRow("itemised") << "itemised" << true << QStringList {"Time up by Kofi", "Owed by Esi"} << 42.5 << 0.0;
    QTest::newRow("before the books") << "before the books" << true << QStringList() << 0.0 << 25.0;
    QTest::newRow("not charged") << "not charged" << true << QStringList() << 0.0 << 0.0;
    QTest::newRow("partly") << "partly" << true << QStringList {"Pause by Esi"} << 15.0 << 25.0;
    QTest::newRow("resumed later") << "resumed later" << true << QStringList {"Time up by Kofi", "Stop by Kofi"} << 30.0
                                   << 0.0;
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
    QHash<QString, qint64> ids;
    for (const auto& [name, cost] : {std::pair {"itemised", 42.5}, {"before the books", 25.0}, {"not charged", 0.0},
             {"partly", 40.0}, {"resumed later", 10.0}})
        ids.insert(QString::fromLatin1(name), addPlay(db, QString::fromLatin1(name), cost));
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
        item.portionSeconds = 1800 * hour;
        item.amount = amount;
        item.kind = QString::fromLatin1(kind);
        QVERIFY(books.recordCharge(item));
    };
    charge("itemised", 16, "Owed", "Esi", 12.5); // written first, charged last
    charge("itemised", 14, "Time up", "Kofi", 30.0);
    charge("partly", 15, "Pause", "Esi", 15.0);
    charge("resumed later", 14, "Time up", "Kofi", 20.0);
    charge("resumed later", 15, "Stop", "Kofi", 10.0);

    const Result<PlayCharges> charges = PlayCharges::read(*db.connection(), ids.value(play));
    QVERIFY2(charges.ok(), qPrintable(charges.error()));
    QCOMPARE(charges->recordFound, found);
    QStringList shown;
    DateTime last;
    for (const ChargeItemData& item : charges->items) {
        QCOMPARE(item.recordId, ids.value(play));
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
        return inside ? Status() : Status::failure(inside.error());
    }));
}

QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
