// The owner's books: shifts, their reports, and the amounts typed for them.

#include "books/BooksWriter.h"
#include "books/Shifts.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "support/TestContext.h"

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

QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
