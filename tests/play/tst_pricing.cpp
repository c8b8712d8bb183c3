/*
 * Checks prices and sale quotes with Qt Test, which runs a slot once for every row that its
 * matching _data slot adds. Those test slots fetch a row by column name, build a new PlayFixture
 * so that a changed uid or price table cannot leak into the next row, and compare the outcome with
 * the expected one. Prices come back as a Result, so ok() is checked before the value or the error
 * text is read. The last slots move from Pricing to SaleQuote, which turns a picked time into a
 * duration, a text and a price.
 */
#include "PlayFixture.h"
#include "play/PackageSet.h"
#include "play/Pricing.h"
#include "play/SaleQuote.h"
#include "core/TimeOfDay.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test;

// Prices: 30 min 7, hour 11, packages 23 / 31 / 43 / 59 (default: 2, 3, 4, 5 h; alternate: 3, 5, 10, 24 h).
class TestPricing : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the rounding rule: 1 to 30 spare minutes add the half-hour price, 31 to 59
    // count as a further hour. The whole hours then cost the package price if their number matches
    // a package exactly, otherwise hours times 11.
    void packagePrices_data()
    {
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("expected");
        // The double parameter matters: sums such as 7 + 11 are int, and streaming an int into a
        // double column fails Qt's type check.
        auto row = [](const char* name, bool alternate, int h, int m, double expected) {
            QTest::newRow(name) << alternate << h << m << expected;
        };
        row("default 1h30: half hour + hour", false, 1, 30, 7 + 11);
        row("default 2h: first package", false, 2, 0, 23);
        row("default 2h15: half hour + first package", false, 2, 15, 7 + 23);
        // 45 spare minutes make this 3 hours, which is the second package at 31, not 23 plus
        // something.
        row("default 2h45: steps up to the second package", false, 2, 45, 31);
        row("default 20min: half hour only", false, 0, 20, 7);
        row("default 45min: one hour", false, 0, 45, 11);
        // A package is not combined with further hours: 5 h plus 1 h would give 59 + 11 = 70, but
        // 66 is expected.
        row("default 6h: hourly", false, 6, 0, 6 * 11);
        row("default 4h31: steps up to 5h", false, 4, 31, 59);
        row("default 4h: third package", false, 4, 0, 43);
        row("default 10h: hourly", false, 10, 0, 10 * 11);
        row("default nothing bought", false, 0, 0, 0);
        row("default 1min: half hour", false, 0, 1, 7);
        // Rounds up to 24 hours, which only the alternate set has as a package, so the default set
        // charges 264 where the alternate one charges 59.
        row("default 23h59: 24 hours hourly", false, 23, 59, 24 * 11);
        row("alternate 3h: first package", true, 3, 0, 23);
        row("alternate 4h: hourly", true, 4, 0, 4 * 11);
        row("alternate 10h: third package", true, 10, 0, 43);
        row("alternate 2h: hourly", true, 2, 0, 2 * 11);
        row("alternate 5h: second package", true, 5, 0, 31);
        row("alternate 9h31: steps up to 10h", true, 9, 31, 43);
        row("alternate 23h45: fourth package", true, 23, 45, 59);
        row("alternate 2h30: half hour + hourly", true, 2, 30, 7 + 2 * 11);
    }
    void packagePrices()
    {
        QFETCH(bool, alternate);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(double, expected);
        PlayFixture f;
        // The special uid of the build selects the alternate set, any other uid the default set.
        f.account().setUid(alternate ? specialAccountUid() : QStringLiteral("another-hub-owner"));
        const Result<double> price = Pricing(f.db(), f.account()).price(hours, minutes, QStringLiteral("PS5"), false, false);
        // A failed QVERIFY2 leaves the slot, so the value below is read only from a successful
        // Result.
        QVERIFY2(price.ok(), qPrintable(price.error()));
        QCOMPARE(*price, expected);
    }

    void factors_data()
    {
        QTest::addColumn<QString>("multiplayerText");
        QTest::addColumn<QString>("microphoneText");
        QTest::addColumn<bool>("multiplayer");
        QTest::addColumn<bool>("mic");
        QTest::addColumn<double>("expected");
        QTest::newRow("both factors: 20 x 1.5 x 1.2") << "1.5" << "1.2" << true << true << 36.0;
        QTest::newRow("multiplayer only") << "1.5" << "1.2" << true << false << 30.0;
        QTest::newRow("microphone only") << "1.5" << "1.2" << false << true << 24.0;
        // A multiplier of zero counts as 1, so this is 20 x 1 x 1.2 = 24.
        QTest::newRow("0.0 multiplayer gives 1") << "0.0" << "1.2" << true << true << 24.0;
        QTest::newRow("both 0.0") << "0.0" << "0.0" << true << true << 20.0;
        QTest::newRow("a typed zero gives 1, not free play") << "0" << "0.00" << true << true << 20.0;
        // With both flags off neither text is parsed, so even an unreadable multiplier leaves the
        // price at 20.
        QTest::newRow("unused columns are not read") << "abc" << "" << false << false << 20.0;
    }
    void factors()
    {
        QFETCH(QString, multiplayerText);
        QFETCH(QString, microphoneText);
        QFETCH(bool, multiplayer);
        QFETCH(bool, mic);
        QFETCH(double, expected);
        PlayFixture f;
        Prices p;
        p.noble = QStringLiteral("20");
        p.multiplayer = multiplayerText;
        p.microphone = microphoneText;
        f.setPrices(p);
        const Result<double> price = Pricing(f.db(), f.account()).price(1, 0, QStringLiteral("PS5"), multiplayer, mic);
        QVERIFY2(price.ok(), qPrintable(price.error()));
        // QCOMPARE allows doubles a tiny relative difference, so the product of parsed factors
        // need not be exact to the last bit.
        QCOMPARE(*price, expected);
    }

    // Each row breaks one price text. An empty error column means that the price must still
    // succeed.
    void failures_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("multiplayer");
        QTest::addColumn<QString>("error");
        QTest::newRow("hour price not a number") << "noble" << "12,5" << 1 << 0 << false << "Invalid double";
        QTest::newRow("empty half-hour price") << "thirty" << "" << 0 << 20 << false << "Invalid double";
        // Depends on the fixture's account using the default set, where 2 h is a package; in the
        // alternate set 2 h is charged hourly.
        QTest::newRow("lone point") << "uprising" << "." << 2 << 0 << false << "Invalid double";
        QTest::newRow("multiplier not a number") << "multiplayer" << "x1.5" << 1 << 0 << true << "Invalid double";
        QTest::newRow("broken price not needed") << "predator" << "abc" << 1 << 0 << false << "";
    }
    void failures()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(bool, multiplayer);
        QFETCH(QString, error);
        PlayFixture f;
        Prices p;
        // Only the named column is replaced. A row with a new column name needs its own branch
        // here, or the prices stay intact.
        if (column == u"noble") p.noble = text;
        if (column == u"thirty") p.thirtyMinute = text;
        if (column == u"uprising") p.uprising = text;
        if (column == u"predator") p.predator = text;
        if (column == u"multiplayer") p.multiplayer = text;
        f.setPrices(p);
        const Result<double> price =
            Pricing(f.db(), f.account()).price(hours, minutes, QStringLiteral("PS5"), multiplayer, false);
        QCOMPARE(price.ok(), error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(price.error(), error);
    }

    void unknownTypeCostsNothingButNeedsAnAccount()
    {
        PlayFixture f;
        // One Pricing object serves both halves, so the test also shows that the uid is looked at
        // on each call and not fixed at construction.
        Pricing pricing(f.db(), f.account());
        const Result<double> unknown = pricing.price(2, 0, QStringLiteral("Xbox"), true, true);
        QVERIFY(unknown.ok());
        QCOMPARE(*unknown, 0.0);

        f.account().setUid({});
        // The unknown type fails here too, so the free result above does not bypass the account
        // check.
        for (const char* type : {"PS5", "Xbox"}) {
            const Result<double> signedOut = pricing.price(2, 0, QString::fromLatin1(type), false, false);
            QVERIFY(!signedOut.ok());
            QCOMPARE(signedOut.error(), QStringLiteral("User signed out"));
        }
    }

    // What the start and add-time dialogs show as sold, and which sales they ask about once more
    // (more than 12 hours). An end time left at a minute that has just passed sells nearly a day.
    void saleQuotes_data()
    {
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<DateTime>("picked");
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isLong");
        const DateTime at1403 = at(2026, 12, 16, 14, 3, 7);
        QTest::newRow("bought 2 h 15 min") << true << timeofday::make(2, 15) << at1403 << "Sells 2 h 15 min" << false;
        QTest::newRow("bought 12 h: not more than half a day") << true << timeofday::make(12, 0) << at1403
                                                               << "Sells 12 h" << false;
        QTest::newRow("bought 12 h 1 min") << true << timeofday::make(12, 1) << at1403 << "Sells 12 h 1 min" << true;
        // Seconds are ignored: 16:18 minus 14:03:07 is under 2 h 15 min, yet 2 h 15 min is sold.
        QTest::newRow("end later today") << false << at(2026, 12, 16, 16, 18, 0) << at1403 << "Sells 2 h 15 min"
                                         << false;
        QTest::newRow("end in under an hour") << false << at(2026, 12, 16, 14, 48, 0) << at1403 << "Sells 45 min"
                                              << false;
        QTest::newRow("end past midnight: the next day") << false << at(2026, 12, 16, 1, 0, 0)
                                                         << at(2026, 12, 16, 22, 0, 0) << "Sells 3 h" << false;
        // 14:03 is one minute before 14:04, so the end moves to the next day: 24 h less 1 min.
        QTest::newRow("end left at the opening minute, confirmed a minute on")
            << false << at(2026, 12, 16, 14, 3, 40) << at(2026, 12, 16, 14, 4, 5) << "Sells 23 h 59 min" << true;
        QTest::newRow("end at the current minute sells nothing") << false << at(2026, 12, 16, 14, 3, 40)
                                                                 << at(2026, 12, 16, 14, 3, 55) << "Sells 0 min"
                                                                 << false;
        // Only the time of day counts, not the date: from 14:00 to the next 02:30 is 12 h 30 min.
        QTest::newRow("add-time end on the duration's early date") << false << timeofday::make(2, 30)
                                                                   << at(2026, 12, 16, 14, 0, 0) << "Sells 12 h 30 min"
                                                                   << true;
    }
    void saleQuotes()
    {
        QFETCH(bool, purchased);
        QFETCH(DateTime, picked);
        QFETCH(DateTime, now);
        QFETCH(QString, text);
        QFETCH(bool, isLong);
        const SaleQuote quote = SaleQuote::of(purchased ? TimeMode::Purchased : TimeMode::EndTime, picked, now);
        QCOMPARE(quote.text(), text);
        QCOMPARE(quote.isLong(), isLong);
    }

    // The question names the duration and the price its charge will have.
    void longSaleQuestion()
    {
        PlayFixture f;
        const SaleQuote quote = SaleQuote::of(TimeMode::EndTime, at(2026, 12, 16, 14, 3, 40), at(2026, 12, 16, 14, 4, 5));
        // Takes a console's name, where Pricing takes a type, so a console that cannot be found is
        // a further way to fail.
        const Result<double> price = quote.price(f.db(), f.ops(), QStringLiteral("PS5 A"), false, false);
        QVERIFY2(price.ok(), qPrintable(price.error()));
        QCOMPARE(*price, 24 * 11.0); // 23 h 59 min is charged as 24 hours
        QCOMPARE(quote.longSaleQuestion(price), QStringLiteral("Sell 23 h 59 min for GH₵ 264.0?"));
        QCOMPARE(quote.longSaleQuestion(0.0), QStringLiteral("Sell 23 h 59 min for free?"));
        const Result<double> gone = quote.price(f.db(), f.ops(), QStringLiteral("PS9"), false, false);
        QVERIFY(!gone.ok());
        // A failed price does not suppress the question; the reason follows on a second line.
        QCOMPARE(quote.longSaleQuestion(gone),
                 QStringLiteral("Sell 23 h 59 min?\nIts price cannot be read: The console PS9 no longer exists."));
    }
};

#include "tst_pricing.moc"

// The object has no parent, so the caller takes ownership.
QObject* makePricingTests() { return new TestPricing; }
