// The catalogue's operations without any window: console types and prices, attendants, consoles,
// customers, and the name and search rules they share.

#include "BuildSettings.h"
#include "books/BalanceHistory.h"
#include "books/Shifts.h"
#include "catalogue/AmountFilter.h"
#include "catalogue/AttendantOperations.h"
#include "catalogue/ConsoleOperations.h"
#include "catalogue/ConsoleTypeOperations.h"
#include "catalogue/CustomerFeed.h"
#include "catalogue/CustomerOperations.h"
#include "catalogue/PriceTable.h"
#include "core/AccountProvider.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/Credentials.h"
#include "prefs/EncryptedStore.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace velmo;

namespace {

// The PIN as a person would type it. The operations never get it paired with itself: the stored
// side comes from storedAdminPin(), so each check that accepts it also exercises the encoding.
const QString kAdminPin = QStringLiteral("4321");

// The function-local static runs encodePassword once, at the first call, and hands the same stored
// text to every later caller. Credentials built in different tests therefore hold an identical
// admin PIN.
QString storedAdminPin()
{
    static const QString stored = encodePassword(kAdminPin);
    return stored;
}

// The empty optional stands for a desk with no attendant logged in, so only the admin PIN can open
// anything. The credentials are passed straight to the operations, which spares most tests from
// saving a PIN in the preferences first.
Credentials adminOnly() { return Credentials(storedAdminPin(), std::nullopt); }

// Reads all rows a query selects, or the whole table when no query is given. A failed read ends
// the whole run through qFatal: QVERIFY expands to a plain return, which does not fit a function
// that must give back a list. A test that expects a query to fail has to call db.get itself.
template <class R>
QList<R> rows(LocalDatabase& db, const Query& query = {})
{
    auto result = db.get<R>(query);
    if (!result)
        qFatal("%s", qPrintable(result.error()));
    return *result;
}

// Works for any record type with a name field. The order of the query is kept, so comparing the
// result with a list checks the sorting as well as the selection.
template <class R>
QStringList names(LocalDatabase& db, const Query& query)
{
    QStringList out;
    for (const R& r : rows<R>(db, query))
        out << r.name;
    return out;
}

// Looks a type up again by name, so callers compare what is stored and not what they passed in.
// When no row matches, value(0) gives a default-constructed record instead of failing, and the
// mismatch then shows in the fields the caller compares.
ConsoleTypeData typeNamed(LocalDatabase& db, const QString& name)
{
    return rows<ConsoleTypeData>(db, ConsoleTypeOperations::namedQuery(name)).value(0);
}

} // namespace

// Runs the catalogue operations against a database and preferences of its own for each test, held
// by a TestContext. The usual path is to call an operation with credentials and typed text, check
// the Outcome (its message, whether it succeeded, whether the dialog closes), then read the row or
// preference back to see what was really stored. Each slot ending in _data supplies the rows for
// the slot of the same name without the suffix, which QtTest runs once per row. State that the
// operations cannot easily produce, such as a busy console or an odd balance, is written with
// direct SQL.
class TestCatalogueOperations : public QObject {
    Q_OBJECT

private slots:
    void namesAreUniqueExactlyAndTrimmed_data();
    void namesAreUniqueExactlyAndTrimmed();
    void consoleTypeAddStoresZeroPrices();
    void consoleTypeGuardsRefuseWrongOrMissingPin();
    void consoleTypeDeleteIsBlockedByALinkedConsole();
    void amountFilter_data();
    void amountFilter();
    void changePriceWritesOneColumn_data();
    void changePriceWritesOneColumn();
    void changePriceRefusesWhatIsNotANumber_data();
    void changePriceRefusesWhatIsNotANumber();
    void calculateMultiplier_data();
    void calculateMultiplier();
    void priceLabelIsSavedAndPackageNamesFollowTheAccount();
    void firstAttendantBecomesCurrentAndSecondDoesNot();
    void switchLoginChecksThePasswordAndMovesAllThreePreferences();
    void deletingTheCurrentAttendantFallsBackToTheSeed();
    void anAttendantWithAnEmptyNameKeepsItAfterARestart();
    void attendantRenameRefusesItsOwnName();
    void consoleAddChangeRenameDeleteAndForceFree();
    void consolePasswordDialogsNeedALoggedInAttendant();
    void consolePickerFiltersByStatusAndType();
    void customerBalanceUsesShortestDecimalText();
    void customerBalanceStaysWithinATrillion_data();
    void customerBalanceStaysWithinATrillion();
    void customerGuardsAndEmptyAmount();
    void customerBalanceChangesAreRecorded();
    void customerOwningSortsAsText();
    void customerFeedsPageThroughTheListsOrder_data();
    void customerFeedsPageThroughTheListsOrder();
    void searchIsACaseInsensitiveRegularExpression_data();
    void searchIsACaseInsensitiveRegularExpression();
};

// Builds three cases for each of four tables, twelve in all: the same name and the name with a
// trailing blank collide with "Series X", while "series x" is a different name and is accepted.
void TestCatalogueOperations::namesAreUniqueExactlyAndTrimmed_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("accepted");
    // These texts do double duty: the test picks the operation to call by them and also puts them
    // into its counting SQL, so they must be the real table names.
    const QStringList tables = {QStringLiteral("console_type"), QStringLiteral("console"), QStringLiteral("timer"),
                                QStringLiteral("user")};
    for (const QString& table : tables) {
        QTest::addRow("%s same", qPrintable(table)) << table << QStringLiteral("Series X") << false;
        QTest::addRow("%s trailing blank", qPrintable(table)) << table << QStringLiteral("Series X ") << false;
        QTest::addRow("%s other case", qPrintable(table)) << table << QStringLiteral("series x") << true;
    }
}

void TestCatalogueOperations::namesAreUniqueExactlyAndTrimmed()
{
    QFETCH(QString, table);
    QFETCH(QString, second);
    QFETCH(bool, accepted);
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleTypeOperations types(c.db(), c.prefs(), c.clock());
    ConsoleOperations consoles(c.db(), c.clock());
    AttendantOperations attendants(c.db(), c.prefs(), c.encrypted(), c.clock());
    CustomerOperations customers(c.db(), c.clock());
    // Sends one name through whichever operation owns the table, so the same checks run for all
    // four. Anything that is not one of the three tables tested for ends up as a customer, and a
    // new table in the data needs its own branch here.
    auto add = [&](const QString& name) -> Outcome {
        if (table == QLatin1String("console_type"))
            return types.addType(adminOnly(), kAdminPin, name);
        if (table == QLatin1String("console"))
            return consoles.add(name, {});
        if (table == QLatin1String("timer"))
            return attendants.add(name, QStringLiteral("pw"));
        return customers.add(name);
    };
    const Outcome first = add(QStringLiteral("Series X"));
    QVERIFY2(first.ok(), qPrintable(first.message));
    // Only the first line is compared, because adding a console appends a second line about
    // uploading it, which the other kinds need not have.
    QCOMPARE(first.message.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Series X is Added"));

    const Outcome again = add(second);
    QCOMPARE(again.ok(), accepted);
    if (!accepted) {
        // The message quotes the trimmed name: typing "Series X " is still answered with "Series X
        // is already taken".
        QCOMPARE(again.message, QStringLiteral("Series X is already taken"));
        // Only the console type dialog closes on a refusal.
        QCOMPARE(again.closeDialog, table == QLatin1String("console_type"));
    }
    // A table name cannot be bound as an SQL parameter, so it is put in with arg; it comes only
    // from the fixed list in the data slot. The condition id > -1 leaves out seeded rows, such as
    // the attendant "Timer" with id -1, so the count is 1 after a refusal and 2 after both names
    // were accepted.
    auto count = c.db().connection()->query(QStringLiteral("SELECT count(*) FROM %1 WHERE id > -1").arg(table));
    QCOMPARE(std::get<qint64>(count->first().first()), accepted ? 2 : 1);
}

void TestCatalogueOperations::consoleTypeAddStoresZeroPrices()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleTypeOperations types(c.db(), c.prefs(), c.clock());
    // Both texts are typed with blanks around them. The PIN must still be accepted and the name
    // must be stored without them, or the lookup of "PS5" below finds nothing.
    QVERIFY(types.addType(adminOnly(), QStringLiteral("  4321 "), QStringLiteral("  PS5 ")).ok());
    const ConsoleTypeData row = typeNamed(c.db(), QStringLiteral("PS5"));
    // Exact equality works because the test's clock stands still until a test advances it.
    QCOMPARE(row.addedDate, c.clock().now());
    // Prices are kept as text, so the starting value is compared as the exact string "0.0", for
    // all eight price columns.
    for (const QString& price : {row.thirtyMinute, row.noble, row.uprising, row.worrier, row.masterChief, row.predator,
                                 row.multiplayer, row.microphone})
        QCOMPARE(price, QStringLiteral("0.0"));
    // The seed type stays out of the list and of the dropdown.
    QCOMPARE(names<ConsoleTypeData>(c.db(), ConsoleTypeOperations::listQuery()), QStringList{QStringLiteral("PS5")});
    // The dropdown and the list are separate queries, and each has to leave the seed type out by
    // itself.
    QCOMPARE(names<ConsoleTypeData>(c.db(), ConsoleTypeOperations::dropdownQuery()), QStringList{QStringLiteral("PS5")});
}

void TestCatalogueOperations::consoleTypeGuardsRefuseWrongOrMissingPin()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleTypeOperations types(c.db(), c.prefs(), c.clock());
    QVERIFY(types.addType(adminOnly(), kAdminPin, QStringLiteral("PS5")).ok());
    const qint64 id = typeNamed(c.db(), QStringLiteral("PS5")).id;
    // Position 3 is the one-hour price, stored in the noble column. The last field, the computed
    // amount, stays empty because only multipliers are computed. The change is valid in itself, so
    // a refusal can only come from the PIN.
    const PriceChange change{id, QStringLiteral("1 Hr"), 3, QStringLiteral("20"), {}};

    // Covers two ways to fail: a stored PIN with a wrong one typed, and no stored PIN with nothing
    // typed. The second matters because an empty entry must not count as equal to a PIN that was
    // never set.
    for (const Credentials& creds : {adminOnly(), Credentials()}) {
        const QString typed = creds.hasAdminPin() ? QStringLiteral("0000") : QString();
        const Outcome add = types.addType(creds, typed, QStringLiteral("Xbox"));
        QCOMPARE(add.message, QStringLiteral("Wrong Password"));
        QVERIFY(add.closeDialog); // the add dialog closes whatever happens
        const Outcome del = types.deleteType(creds, typed, id, QStringLiteral("PS5"));
        QCOMPARE(del.message, QStringLiteral("Wrong Password"));
        QVERIFY(!del.closeDialog);
        const Outcome price = types.changePrice(creds, typed, change);
        QCOMPARE(price.message, QStringLiteral("Wrong Pin"));
        QVERIFY(!price.closeDialog);
        const Outcome label = types.changePriceLabel(creds, typed, 3, QStringLiteral("Hourly"));
        QCOMPARE(label.message, QStringLiteral("Wrong Pin"));
        QVERIFY(!label.closeDialog);
    }
    // After both rounds nothing may have moved: no "Xbox" row, the price still at its starting
    // text and the heading for position 3 still the default one. A guard that answered "Wrong Pin"
    // but wrote anyway would be caught here.
    QCOMPARE(names<ConsoleTypeData>(c.db(), ConsoleTypeOperations::listQuery()), QStringList{QStringLiteral("PS5")});
    QCOMPARE(typeNamed(c.db(), QStringLiteral("PS5")).noble, QStringLiteral("0.0"));
    QCOMPARE(pricetable::headings(c.prefs()).at(3), QStringLiteral("1 Hr"));
}

void TestCatalogueOperations::consoleTypeDeleteIsBlockedByALinkedConsole()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleTypeOperations types(c.db(), c.prefs(), c.clock());
    ConsoleOperations consoles(c.db(), c.clock());
    QVERIFY(types.addType(adminOnly(), kAdminPin, QStringLiteral("Series X")).ok());
    QVERIFY(types.addType(adminOnly(), kAdminPin, QStringLiteral("Spare")).ok());
    // Consoles refer to their type by name, and that link is what blocks the delete. "Station 2"
    // is added before "Station 1" on purpose: the refusal names the console added first, not the
    // first in the alphabet.
    QVERIFY(consoles.add(QStringLiteral("Station 2"), QStringLiteral("Series X")).ok());
    QVERIFY(consoles.add(QStringLiteral("Station 1"), QStringLiteral("Series X")).ok());

    const qint64 seriesX = typeNamed(c.db(), QStringLiteral("Series X")).id;
    const Outcome blocked = types.deleteType(adminOnly(), kAdminPin, seriesX, QStringLiteral("Series X"));
    QCOMPARE(blocked.message, QStringLiteral("Series X is linked to Station 2"));
    QVERIFY(!blocked.ok());
    QVERIFY(!blocked.closeDialog);
    QCOMPARE(typeNamed(c.db(), QStringLiteral("Series X")).id, seriesX);

    // A type without consoles goes through with the same credentials, which shows that the refusal
    // above came from the link and not from the PIN.
    const Outcome deleted = types.deleteType(adminOnly(), kAdminPin, typeNamed(c.db(), QStringLiteral("Spare")).id,
                                             QStringLiteral("Spare"));
    QCOMPARE(deleted.message, QStringLiteral("Spare Deleted"));
    QVERIFY(deleted.ok() && deleted.closeDialog);
    QCOMPARE(names<ConsoleTypeData>(c.db(), ConsoleTypeOperations::listQuery()), QStringList{QStringLiteral("Series X")});
}

void TestCatalogueOperations::amountFilter_data()
{
    // The filter keeps the longest beginning that still reads as an amount and drops everything
    // from the first character that does not fit. So "12a3" becomes "12" and not "123", and
    // "12.345" loses its third decimal. Points are kept even alone, since ".5" has to pass through
    // "." while it is typed.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("third decimal") << "12.345" << "12.34";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("leading point") << ".5" << ".5";
    QTest::newRow("lone point") << "." << ".";
    QTest::newRow("second point") << "1.2.3" << "1.2";
    QTest::newRow("minus") << "-5" << "";
    QTest::newRow("letter inside") << "12a3" << "12";
    // The filter does not trim. A leading blank is already a character that does not fit, so
    // nothing after it survives.
    QTest::newRow("blank") << " 5" << "";
    // U+0663 is the Arabic-Indic digit three, which QChar::isDigit accepts. The row holds the
    // filter to the digits 0 to 9.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0663") << "";
}

void TestCatalogueOperations::amountFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(filterAmount(typed), kept);
}

void TestCatalogueOperations::changePriceWritesOneColumn_data()
{
    // Positions 2 to 7 are the timed prices and 8 and 9 the multipliers, which is why the toasts
    // differ: only the timed ones say "price" and show the currency. The amount column is what was
    // typed, the computed column what a calculation offered.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("computed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("toast");
    QTest::newRow("30 minutes") << 2 << "30 Mins" << "15" << "" << "15" << "30 Mins price changed to GH₵ 15";
    // The blanks are cut before both the storing and the toast, so each shows "12.5".
    QTest::newRow("1 hour") << 3 << "1 Hr" << " 12.5 " << "" << "12.5" << "1 Hr price changed to GH₵ 12.5";
    QTest::newRow("2 hours") << 4 << "2 Hr" << "40" << "" << "40" << "2 Hr price changed to GH₵ 40";
    QTest::newRow("3 hours") << 5 << "3 Hrs" << "55" << "" << "55" << "3 Hrs price changed to GH₵ 55";
    QTest::newRow("4 hours") << 6 << "4 Hrs" << "70" << "" << "70" << "4 Hrs price changed to GH₵ 70";
    QTest::newRow("5 hours, empty") << 7 << "5 Hrs" << "" << "" << "0.0" << "5 Hrs price changed to GH₵ 0.0";
    // With nothing typed the computed text is used as it is. It keeps its trailing zero, so the
    // value is stored as text and not rewritten from a number.
    QTest::newRow("multiplayer computed") << 8 << "Multiplayer" << "" << "1.50" << "1.50" << "Multiplayer changed to 1.50";
    // A typed amount goes before a computed one: "2" is stored and "1.50" is ignored.
    QTest::newRow("typed wins") << 8 << "Multiplayer" << "2" << "1.50" << "2" << "Multiplayer changed to 2";
    QTest::newRow("mic, nothing") << 9 << "Mic" << "" << "" << "0.0" << "Mic changed to 0.0";
}

void TestCatalogueOperations::changePriceWritesOneColumn()
{
    QFETCH(int, position);
    QFETCH(QString, heading);
    QFETCH(QString, amount);
    QFETCH(QString, computed);
    QFETCH(QString, stored);
    QFETCH(QString, toast);
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleTypeOperations types(c.db(), c.prefs(), c.clock());
    QVERIFY(types.addType(adminOnly(), kAdminPin, QStringLiteral("PS5")).ok());
    // A second type is there so that an update reaching beyond the chosen id has a row to damage.
    QVERIFY(types.addType(adminOnly(), kAdminPin, QStringLiteral("PS4")).ok());
    // A non-zero starting price shows that the empty field really stores "0.0".
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE console_type SET thirty_minute = '9', noble = '9', uprising = '9', "
                                                    "worrier = '9', master_chief = '9', predator = '9', multiplayer = '9', "
                                                    "microphone = '9' WHERE id > -1")));
    const ConsoleTypeData before = typeNamed(c.db(), QStringLiteral("PS5"));

    // The field order is id, heading, position, typed amount, computed amount. The heading only
    // feeds the toast; the position selects the column, so the two must be given as a matching
    // pair.
    const Outcome outcome =
        types.changePrice(adminOnly(), kAdminPin, PriceChange{before.id, heading, position, amount, computed});
    QVERIFY(outcome.ok() && outcome.closeDialog);
    QCOMPARE(outcome.message, toast);

    const ConsoleTypeData after = typeNamed(c.db(), QStringLiteral("PS5"));
    // The list follows the position numbers, so position p sits at index p - 2. For position 3
    // that is index 1, the noble column: it must hold the new text while the other seven still
    // hold "9".
    const QStringList prices = {after.thirtyMinute, after.noble,   after.uprising,    after.worrier,
                                after.masterChief,  after.predator, after.multiplayer, after.microphone};
    for (int p = 2; p <= 9; ++p)
        QCOMPARE(prices.at(p - 2), p == position ? stored : QStringLiteral("9"));
    QCOMPARE(typeNamed(c.db(), QStringLiteral("PS4")).thirtyMinute, QStringLiteral("9"));
}

void TestCatalogueOperations::changePriceRefusesWhatIsNotANumber_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("computed");
    QTest::addColumn<QString>("refusal");
    // A lone point passes the amount filter; the other texts cannot be typed, but callers could pass them.
    QTest::newRow("price, lone point") << 3 << "." << "" << "\".\" is not a valid amount";
    // The refusal quotes the text after trimming, so " . " is reported as "." without its blanks.
    QTest::newRow("price, point and blanks") << 2 << " . " << "" << "\".\" is not a valid amount";
    // A typed text that is no number is refused even though a good computed value is at hand. The
    // computed value stands in only for an empty field, never for a bad one.
    QTest::newRow("multiplier, lone point") << 8 << "." << "1.50" << "\".\" is not a valid amount";
    // Here the typed field is empty, so the computed text is the one used, and it goes through the
    // same check.
    QTest::newRow("multiplier, computed point") << 9 << "" << "." << "\".\" is not a valid amount";
    // The largest double is about 1.8e308, so this text is well formed but has no finite value.
    QTest::newRow("too large to hold") << 4 << "1e999" << "" << "\"1e999\" is not a valid amount";
    // Qt's number parsing reads "inf" as infinity. A successful parse is therefore not enough to
    // call a text an amount; the value has to be finite too.
    QTest::newRow("letters") << 7 << "inf" << "" << "\"inf\" is not a valid amount";
}

void TestCatalogueOperations::changePriceRefusesWhatIsNotANumber()
{
    QFETCH(int, position);
    QFETCH(QString, amount);
    QFETCH(QString, computed);
    QFETCH(QString, refusal);
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleTypeOperations types(c.db(), c.prefs(), c.clock());
    QVERIFY(types.addType(adminOnly(), kAdminPin, QStringLiteral("PS5")).ok());
    const ConsoleTypeData before = typeNamed(c.db(), QStringLiteral("PS5"));

    // The PIN is right and the type exists, so the amount is the only reason left to refuse. The
    // heading can be any text because the refusal does not mention it.
    const Outcome outcome = types.changePrice(adminOnly(), kAdminPin,
                                              PriceChange{before.id, QStringLiteral("Heading"), position, amount, computed});
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.message, refusal);
    QVERIFY(!outcome.closeDialog);
    // The whole record is compared, not just the price at this position, so a refused change that
    // touched any other compared field would show as well.
    QCOMPARE(typeNamed(c.db(), QStringLiteral("PS5")), before);
}

void TestCatalogueOperations::calculateMultiplier_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("multiplier"); // empty: nothing computed
    QTest::addColumn<QString>("refusal");    // empty: nothing said
    // The multiplier is the price with the extra divided by the plain price, written with two
    // decimals: 30 / 20 gives "1.50", and 10 / 3 in the third row gives "3.33".
    QTest::newRow("20 with 30") << "20" << "30" << "1.50" << "";
    QTest::newRow("30 with 45") << "30" << "45" << "1.50" << "";
    QTest::newRow("rounds") << "3" << "10" << "3.33" << "";
    // While either field is still empty there is nothing to calculate and nothing to complain
    // about, so both texts stay empty.
    QTest::newRow("plain empty") << "" << "30" << "" << "";
    QTest::newRow("with empty") << "20" << "" << "" << "";
    QTest::newRow("plain zero") << "0" << "30" << "" << "A multiplier needs a price above zero";
    QTest::newRow("plain point") << "." << "30" << "" << "\".\" is not a valid amount";
    QTest::newRow("with point") << "30" << "." << "" << "\".\" is not a valid amount";
    // Zero over zero gets the same answer as any other zero price. The plain price is tested by
    // value, so "0.0" counts as zero just as "0" does.
    QTest::newRow("zero over zero") << "0.0" << "0" << "" << "A multiplier needs a price above zero";
    // Both inputs are valid by themselves: 308 nines are just under 1e308, which a double can
    // hold. Divided by 0.01 the result would be about 1e310, which it cannot, so the quotient
    // needs a check of its own.
    QTest::newRow("quotient too large") << "0.01" << QString(308, QLatin1Char('9')) << ""
                                        << "The multiplier is too large";
}

void TestCatalogueOperations::calculateMultiplier()
{
    QFETCH(QString, plain);
    QFETCH(QString, with);
    QFETCH(QString, multiplier);
    QFETCH(QString, refusal);
    const Result<QString> result = ConsoleTypeOperations::calculateMultiplier(plain, with);
    // Three endings are told apart: a value, a failure with a message, and a failure with an empty
    // message. A caller must treat the last one as "not ready yet" and show nothing, rather than
    // raise an empty error.
    QCOMPARE(result.ok(), !multiplier.isEmpty());
    QCOMPARE(result.valueOr(QString()), multiplier);
    QCOMPARE(result.error(), refusal);
}

void TestCatalogueOperations::priceLabelIsSavedAndPackageNamesFollowTheAccount()
{
    test::TestContext t;
    ConsoleTypeOperations types(t.ctx().db(), t.ctx().prefs(), t.ctx().clock());
    // Position 3 is also the index into the list of headings, which is why the expected list below
    // changes its element 3. The label is trimmed before it is saved.
    const Outcome outcome = types.changePriceLabel(adminOnly(), kAdminPin, 3, QStringLiteral("  Hourly "));
    QCOMPARE(outcome.message, QStringLiteral("Changed Label Price"));
    // Position 8 is a multiplier, and its label cannot be changed even with the right PIN.
    QVERIFY(!types.changePriceLabel(adminOnly(), kAdminPin, 8, QStringLiteral("x")).ok());
    // The preferences are flushed before the restart, so the label checked afterwards has to come
    // from storage. The context is fetched through t.ctx() each time in this test instead of being
    // kept in a reference across the restart.
    t.ctx().prefs().flush();
    t.restart();
    // Starting from the defaults and changing one element checks two things at once: the new label
    // came back, and the others were not disturbed.
    QStringList expected = defaultPriceLabels();
    expected[3] = QStringLiteral("Hourly");
    QCOMPARE(pricetable::headings(t.ctx().prefs()), expected);

    // The package names depend only on which account is signed in. No account and an unrelated
    // account both give the ordinary names; just the one uid from the build settings switches to
    // the alternate set.
    FixedAccount account;
    QVERIFY(!pricetable::usesAlternatePackages(account)); // signed out
    account.setUid(QStringLiteral("someone-else"));
    QVERIFY(!pricetable::usesAlternatePackages(account));
    account.setUid(QString::fromLatin1(build::kSpecialAccountUid));
    QVERIFY(pricetable::usesAlternatePackages(account));
    // Both sets are indexed alike, so element 1 is the same package under either name.
    QCOMPARE(pricetable::packageNames(true).at(1), QStringLiteral("Noble"));
    QCOMPARE(pricetable::packageNames(false).at(1), QStringLiteral("1 Hour"));
}

namespace {

// A snapshot of who is at the desk. The three values are kept in two stores, the id and the
// password in the preferences and the name in the encrypted store, and a log-in has to move all of
// them together. An empty pin means that nobody is logged in.
struct Desk {
    qint64 timerId;
    QString name;
    std::optional<QString> pin;
};

Desk desk(AppContext& c)
{
    // The fallback of -2 differs from the seed attendant's -1, so an id that was never stored
    // cannot pass for the seed. A name that cannot be read turns into an empty text.
    return {c.prefs().get(pref::timerID, qint64(-2)), c.encrypted().getText(QString(pref::timer.name)).valueOr({}),
            c.prefs().get(pref::pin)};
}

// Gives the stored row, or a default-constructed one when the name is unknown. Names have to be
// passed as stored, that is trimmed.
TimerData attendant(LocalDatabase& db, const QString& name)
{
    return rows<TimerData>(db, Query::filter(QStringLiteral("name = ?"), {name})).value(0);
}

} // namespace

void TestCatalogueOperations::firstAttendantBecomesCurrentAndSecondDoesNot()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    AttendantOperations ops(c.db(), c.prefs(), c.encrypted(), c.clock());
    // The starting point on a fresh database: the seed attendant "Timer" with id -1 holds the
    // desk, and there is no password. This is the state in which adding an attendant also logs
    // them in.
    QCOMPARE(desk(c).timerId, -1);
    QCOMPARE(desk(c).name, QStringLiteral("Timer"));
    QVERIFY(!desk(c).pin);

    QCOMPARE(ops.add(QStringLiteral(" Desk 1 "), QStringLiteral("  secret ")).message, QStringLiteral("Desk 1 is Added"));
    const TimerData first = attendant(c.db(), QStringLiteral("Desk 1"));
    QCOMPARE(desk(c).timerId, first.id);
    QCOMPARE(desk(c).name, QStringLiteral("Desk 1"));
    // The preference holds the same encoded text as the attendant's row. Credentials are read from
    // that preference, so the two have to agree for the password to work at the desk.
    QCOMPARE(desk(c).pin, std::optional<QString>(first.password));
    // Blanks around the password are ignored when it is set and when it is checked.
    QVERIFY(Credentials::read(c.prefs()).acceptsAttendantOrAdmin(QStringLiteral(" secret\t")));
    // The row must not contain the password as it was typed.
    QVERIFY(!first.password.contains(QLatin1String("secret")));

    // By now somebody is at the desk, so this add only creates a row and leaves all desk values
    // alone.
    QVERIFY(ops.add(QStringLiteral("Desk 2"), QStringLiteral("other")).ok());
    QCOMPARE(desk(c).timerId, first.id);
    QCOMPARE(desk(c).name, QStringLiteral("Desk 1"));
    // The seed attendant is never listed, and its name is taken.
    QCOMPARE(names<TimerData>(c.db(), AttendantOperations::listQuery()),
             (QStringList{QStringLiteral("Desk 1"), QStringLiteral("Desk 2")}));
    // The check for taken names looks at all rows, including the seed that the list query leaves
    // out. A name can thus be refused without being visible in the list.
    QCOMPARE(ops.add(QStringLiteral("Timer"), QStringLiteral("x")).message, QStringLiteral("Timer is already taken"));
}

void TestCatalogueOperations::switchLoginChecksThePasswordAndMovesAllThreePreferences()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    AttendantOperations ops(c.db(), c.prefs(), c.encrypted(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Desk 1"), QStringLiteral("one")).ok());
    QVERIFY(ops.add(QStringLiteral("Desk 2"), QStringLiteral("two")).ok());
    const TimerData first = attendant(c.db(), QStringLiteral("Desk 1"));
    const TimerData second = attendant(c.db(), QStringLiteral("Desk 2"));

    // The password typed is the right one for Desk 1, who is at the desk, but the log-in is for
    // Desk 2. Only the password of the attendant being switched to counts.
    const Outcome wrong = ops.switchLogin(second, QStringLiteral("one"));
    QCOMPARE(wrong.message, QStringLiteral("Invalid Password"));
    QVERIFY(!wrong.closeDialog);
    QCOMPARE(desk(c).timerId, first.id);

    const Outcome right = ops.switchLogin(second, QStringLiteral(" two "));
    QCOMPARE(right.message, QStringLiteral("Successful logged as Desk 2"));
    QCOMPARE(desk(c).timerId, second.id);
    QCOMPARE(desk(c).name, QStringLiteral("Desk 2"));
    QCOMPARE(desk(c).pin, std::optional<QString>(second.password));
    // Credentials read after the switch must follow the new attendant: "two" now opens the dialogs
    // and "one" no longer does.
    QVERIFY(Credentials::read(c.prefs()).acceptsAttendantOrAdmin(QStringLiteral("two")));
    QVERIFY(!Credentials::read(c.prefs()).acceptsAttendantOrAdmin(QStringLiteral("one")));
    // The log-in opened Desk 2's shift with no float.
    Shifts shifts(c.db(), c.clock());
    // Two layers are unwrapped: the Result of the read, then the optional shift inside it. With no
    // open shift an empty ShiftData comes back and the comparison of the attendant's name fails
    // cleanly.
    auto current = [&] { return shifts.current().value().value_or(ShiftData()); };
    QCOMPARE(current().attendant, QStringLiteral("Desk 2"));
    QCOMPARE(current().attendantId, second.id);
    QCOMPARE(current().openingFloat, 0.0);

    // A float that is not an amount refuses the log-in: Desk 2 stays at the desk, their shift goes on.
    const Outcome badFloat = ops.switchLogin(first, QStringLiteral("one"), QStringLiteral("12.345"));
    // The password was right this time and only the float had three decimals. The float therefore
    // has to be checked before the desk or the shifts are touched, or the refusal would leave a
    // half-finished switch.
    QVERIFY(!badFloat.ok() && !badFloat.closeDialog);
    QCOMPARE(desk(c).timerId, second.id);
    QCOMPARE(current().attendant, QStringLiteral("Desk 2"));
    QVERIFY(ops.switchLogin(first, QStringLiteral("one"), QStringLiteral("75.50")).ok());
    QCOMPARE(current().attendant, QStringLiteral("Desk 1"));
    QCOMPARE(current().openingFloat, 75.5);
    // Only the two successful log-ins opened shifts. Adding Desk 1 made them current without one,
    // and neither refused log-in left a row behind.
    QCOMPARE(shifts.list()->size(), 2);
}

void TestCatalogueOperations::deletingTheCurrentAttendantFallsBackToTheSeed()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    AttendantOperations ops(c.db(), c.prefs(), c.encrypted(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Desk 1"), QStringLiteral("one")).ok());
    QVERIFY(ops.add(QStringLiteral("Desk 2"), QStringLiteral("two")).ok());
    const TimerData first = attendant(c.db(), QStringLiteral("Desk 1"));
    const TimerData second = attendant(c.db(), QStringLiteral("Desk 2"));

    // Nobody logged in with an admin PIN only: the dialog is disabled, and nothing passes anyway.
    const Credentials noAttendant(storedAdminPin(), std::nullopt);
    // The dialogs ask hasAttendant() to decide whether their password field is enabled; an admin
    // PIN alone does not turn it on.
    QVERIFY(!noAttendant.hasAttendant());

    // These credentials are built once, with Desk 1 at the desk, and used for all the removals
    // below, the way a dialog keeps what it read when it opened.
    const Credentials atOpen(storedAdminPin(), first.password);
    // "two" belongs to the attendant being deleted, and that does not help. The password has to be
    // that of the attendant at the desk, or the admin PIN.
    const Outcome wrong = ops.remove(atOpen, QStringLiteral("two"), second.id);
    QCOMPARE(wrong.message, QStringLiteral("Wrong Password"));
    QVERIFY(!wrong.closeDialog);

    // Another attendant deleted with the admin PIN: the desk keeps its attendant.
    QCOMPARE(ops.remove(atOpen, kAdminPin, second.id).message, QStringLiteral("Timer Deleted"));
    QCOMPARE(desk(c).timerId, first.id);

    // Now the attendant at the desk removes themselves with their own password. The id, the name
    // and the password must all fall back together; a leftover password would keep opening dialogs
    // for somebody who no longer exists.
    QVERIFY(ops.remove(atOpen, QStringLiteral("one"), first.id).ok());
    QCOMPARE(desk(c).timerId, -1);
    QCOMPARE(desk(c).name, QStringLiteral("Timer"));
    QVERIFY(!desk(c).pin);
    QVERIFY(names<TimerData>(c.db(), AttendantOperations::listQuery()).isEmpty());
    // The next attendant added becomes current again.
    QVERIFY(ops.add(QStringLiteral("Desk 3"), QStringLiteral("three")).ok());
    QCOMPARE(desk(c).name, QStringLiteral("Desk 3"));
}

void TestCatalogueOperations::anAttendantWithAnEmptyNameKeepsItAfterARestart()
{
    test::TestContext t;
    AttendantOperations ops(t.ctx().db(), t.ctx().prefs(), t.ctx().encrypted(), t.ctx().clock());
    QVERIFY(ops.add(QStringLiteral("  "), QStringLiteral("secret")).ok()); // an empty name is not refused
    const qint64 id = attendant(t.ctx().db(), QString()).id;
    QCOMPARE(desk(t.ctx()).timerId, id);
    // An empty name is a real value here. It must come back empty both now and after the restart,
    // and must not be taken for a missing one and replaced with the seed's "Timer".
    QCOMPARE(desk(t.ctx()).name, QString());
    t.ctx().prefs().flush();
    t.restart();
    QCOMPARE(desk(t.ctx()).timerId, id);
    QCOMPARE(desk(t.ctx()).name, QString());
}

void TestCatalogueOperations::attendantRenameRefusesItsOwnName()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    AttendantOperations ops(c.db(), c.prefs(), c.encrypted(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Desk 1"), QStringLiteral("one")).ok());
    const qint64 id = attendant(c.db(), QStringLiteral("Desk 1")).id;
    // The check for taken names does not leave out the row being renamed, so keeping the current
    // name is refused like any other duplicate. Unlike the renames of consoles and customers, this
    // call takes no credentials.
    const Outcome same = ops.rename(id, QStringLiteral("Desk 1"));
    QCOMPARE(same.message, QStringLiteral("Desk 1 is already taken"));
    QVERIFY(!same.closeDialog);
    QCOMPARE(ops.rename(id, QStringLiteral(" Front ")).message, QStringLiteral("Name changed to Front"));
    QCOMPARE(names<TimerData>(c.db(), AttendantOperations::listQuery()), QStringList{QStringLiteral("Front")});
    // The stored current name is not carried over.
    QCOMPARE(desk(c).name, QStringLiteral("Desk 1"));
}

void TestCatalogueOperations::consoleAddChangeRenameDeleteAndForceFree()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleOperations ops(c.db(), c.clock());
    // The attendant's password is encoded by hand, so no attendant has to be added: the console
    // operations look only at the credentials they are given.
    const Credentials creds(storedAdminPin(), encodePassword(QStringLiteral("desk")));

    QCOMPARE(ops.add(QStringLiteral(" Station 1 "), {}).message, QStringLiteral("Station 1 is Added\nUpload Console at Admin Settings"));
    // Reads the row afresh at each call. After a rename it has to be asked for by the new name,
    // while added.id stays good throughout.
    auto station = [&](const QString& name) {
        return rows<ConsoleData>(c.db(), Query::filter(QStringLiteral("name = ?"), {name})).value(0);
    };
    const ConsoleData added = station(QStringLiteral("Station 1"));
    // A console added without a type gets the text "Default", and a new console starts out as
    // "Free".
    QCOMPARE(added.consoleType, QStringLiteral("Default"));
    QCOMPARE(added.status, QStringLiteral("Free"));
    QCOMPARE(ops.add(QStringLiteral("Station 1"), {}).closeDialog, false);

    // The password is right, so this refusal is about the missing type alone.
    QCOMPARE(ops.changeType(creds, QStringLiteral("desk"), added.id, {}).message, QStringLiteral("Console Type not selected"));
    QCOMPARE(ops.changeType(creds, QStringLiteral("nope"), added.id, QStringLiteral("PS5")).message, QStringLiteral("Wrong Password"));
    // The admin PIN works wherever the attendant's password does. No type called "PS5" was ever
    // added in this test, so the operation stores the name it is given without requiring such a
    // type to exist.
    QCOMPARE(ops.changeType(creds, kAdminPin, added.id, QStringLiteral("PS5")).message,
             QStringLiteral("Console Type changed to PS5"));
    QCOMPARE(station(QStringLiteral("Station 1")).consoleType, QStringLiteral("PS5"));

    const Outcome wrongRename = ops.rename(creds, QStringLiteral("nope"), added.id, QStringLiteral("X"));
    QVERIFY(!wrongRename.closeDialog);
    const Outcome sameName = ops.rename(creds, QStringLiteral("desk"), added.id, QStringLiteral("Station 1"));
    QCOMPARE(sameName.message, QStringLiteral("Station 1 is already taken"));
    QVERIFY(sameName.closeDialog); // the rename dialog closed before the name was looked up
    QCOMPARE(ops.rename(creds, QStringLiteral("desk"), added.id, QStringLiteral("Station 9")).message,
             QStringLiteral("Name changed to Station 9\nUpload Console at Admin Settings"));

    // Force free: only the status changes, busy consoles delete like free ones.
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE console SET status = 'Busy'")));
    // Force free takes a console's name, not its id, and asks for no password. An empty name means
    // that nothing was picked.
    QCOMPARE(ops.forceFree({}).message, QStringLiteral("Console not selected"));
    QCOMPARE(ops.forceFree(QStringLiteral("Station 9")).message, QStringLiteral("Station 9 is free"));
    QCOMPARE(station(QStringLiteral("Station 9")).status, QStringLiteral("Free"));
    // The console is made busy again, so that the removal below is tried on a busy one and not on
    // the one just freed.
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE console SET status = 'Busy'")));
    QCOMPARE(ops.remove(creds, QStringLiteral("nope"), added.id).message, QStringLiteral("Wrong Password"));
    QCOMPARE(ops.remove(creds, QStringLiteral("desk"), added.id).message, QStringLiteral("Console Deleted"));
    // The whole table is read without a filter and is empty: consoles, unlike attendants and
    // customers, have no seed row.
    QVERIFY(rows<ConsoleData>(c.db()).isEmpty());
}

void TestCatalogueOperations::consolePasswordDialogsNeedALoggedInAttendant()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    c.prefs().set(pref::adminPin, storedAdminPin());
    // Credentials are a snapshot of the preferences, so this one has to be read after the admin
    // PIN is set and before an attendant is added.
    const Credentials nobody = Credentials::read(c.prefs());
    QVERIFY(nobody.hasAdminPin());
    QVERIFY(!nobody.hasAttendant()); // the console password fields are disabled

    AttendantOperations attendants(c.db(), c.prefs(), c.encrypted(), c.clock());
    // Adding the first attendant also logs them in, which writes their password to the
    // preferences. That is why a second read follows instead of reusing the first credentials.
    QVERIFY(attendants.add(QStringLiteral("Desk 1"), QStringLiteral("one")).ok());
    const Credentials loggedIn = Credentials::read(c.prefs());
    QVERIFY(loggedIn.hasAttendant());
    QVERIFY(loggedIn.acceptsAttendantOrAdmin(QStringLiteral("one")));
    QVERIFY(loggedIn.acceptsAttendantOrAdmin(QStringLiteral(" 4321 ")));
    // An empty entry is refused even when both an attendant and an admin PIN are set.
    QVERIFY(!loggedIn.acceptsAttendantOrAdmin(QString()));
    // The rule works one way only: the admin PIN stands in for an attendant's password, but an
    // attendant's password does not open what needs the admin.
    QVERIFY(!loggedIn.acceptsAdmin(QStringLiteral("one")));
    // Read once: a later change does not reach credentials already read.
    c.prefs().remove(pref::pin);
    QVERIFY(loggedIn.acceptsAttendantOrAdmin(QStringLiteral("one")));
}

void TestCatalogueOperations::consolePickerFiltersByStatusAndType()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleOperations ops(c.db(), c.clock());
    // Added as B, A, C so that the expected A, B, C can only come from the query's own sorting.
    QVERIFY(ops.add(QStringLiteral("B"), QStringLiteral("PS5")).ok());
    QVERIFY(ops.add(QStringLiteral("A"), QStringLiteral("PS5")).ok());
    QVERIFY(ops.add(QStringLiteral("C"), QStringLiteral("Xbox")).ok());
    QVERIFY(ops.add(QStringLiteral("D"), QStringLiteral("PS5")).ok());
    // New consoles are all free, so one is made busy by SQL. It has the type "PS5" too, which
    // shows that the type filter narrows the status filter and does not replace it.
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE console SET status = 'Busy' WHERE name = 'D'")));
    QCOMPARE(names<ConsoleData>(c.db(), ConsoleOperations::pickerQuery(ConsoleOperations::kFree)),
             (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(names<ConsoleData>(c.db(), ConsoleOperations::pickerQuery(ConsoleOperations::kFree, QStringLiteral("PS5"))),
             (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(names<ConsoleData>(c.db(), ConsoleOperations::pickerQuery(ConsoleOperations::kBusy)),
             QStringList{QStringLiteral("D")});
}

void TestCatalogueOperations::customerBalanceUsesShortestDecimalText()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    CustomerOperations ops(c.db(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Player One")).ok());
    auto player = [&] {
        return rows<UserData>(c.db(), Query::filter(QStringLiteral("name = 'Player One'"))).value(0);
    };
    // A new customer starts with the text "00.00", while a computed balance is written in the
    // shortest form with at least one decimal. Both spellings occur in the table, so code must not
    // compare balances with a single text for zero.
    QCOMPARE(player().owning, QStringLiteral("00.00"));
    QCOMPARE(player().playTime, 0);
    const qint64 id = player().id;

    const Outcome paid = ops.changeBalance(adminOnly(), kAdminPin, id, QStringLiteral("50"), CustomerOperations::Balance::Pay);
    // The toast repeats the amount as it was typed, "50", although the balance is stored as
    // "50.0".
    QCOMPARE(paid.message, QStringLiteral("Player One paid GH₵ 50"));
    QCOMPARE(player().owning, QStringLiteral("50.0"));
    const Outcome borrowed =
        ops.changeBalance(adminOnly(), kAdminPin, id, QStringLiteral("70"), CustomerOperations::Balance::Borrow);
    QVERIFY(borrowed.ok() && borrowed.closeDialog);
    QVERIFY(borrowed.message.isEmpty()); // borrowing raises no toast
    // Paying adds and borrowing subtracts: 0 + 50 gives 50.0, then 50 - 70 gives -20.0. A negative
    // balance is what the customer owes.
    QCOMPARE(player().owning, QStringLiteral("-20.0"));
}

void TestCatalogueOperations::customerBalanceStaysWithinATrillion_data()
{
    QTest::addColumn<QString>("owning");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("pay");
    QTest::addColumn<QString>("stored"); // the balance afterwards
    QTest::addColumn<QString>("refusal"); // empty: accepted
    const QString trillion = QStringLiteral("1000000000000");
    const QString nines308(308, QLatin1Char('9'));
    // The limit itself is still allowed, in both directions; the first amount refused is one above
    // it.
    QTest::newRow("pay a trillion") << "00.00" << trillion << true << "1000000000000.0" << "";
    QTest::newRow("borrow a trillion") << "00.00" << trillion << false << "-1000000000000.0" << "";
    QTest::newRow("amount above a trillion") << "00.00" << "1000000000001" << true << "00.00"
                                             << "Entered amount is too large";
    // 308 nines still fit in a double, so this text is a number and is refused for its size.
    QTest::newRow("amount near the largest double") << "00.00" << nines308 << true << "00.00"
                                                    << "Entered amount is too large";
    // 400 nines fit in no double, so the parsing already fails and the answer is the one for text
    // that is not a number.
    QTest::newRow("amount beyond any double") << "00.00" << QString(400, QLatin1Char('9')) << false << "00.00"
                                              << "Entered a wrong input\nEnter only digits";
    // Each part is within the limit but the sum, 1000000000001, is not. The new balance needs its
    // own check, with a message that names the customer.
    QTest::newRow("pay past a trillion") << "999999999999.0" << "2" << true << "999999999999.0"
                                         << "The new balance of Player One would be too large";
    QTest::newRow("borrow past minus a trillion") << "-999999999999.0" << "2" << false << "-999999999999.0"
                                                  << "The new balance of Player One would be too large";
    // At this size a double cannot show the added 1: the sum is 1e308 again. It is refused for
    // lying outside the limit, and the odd text in the table is kept.
    QTest::newRow("balance edited far out") << "1e308" << "1" << true << "1e308"
                                            << "The new balance of Player One would be too large";
}

void TestCatalogueOperations::customerBalanceStaysWithinATrillion()
{
    QFETCH(QString, owning);
    QFETCH(QString, amount);
    QFETCH(bool, pay);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    test::TestContext t;
    AppContext& c = t.ctx();
    CustomerOperations ops(c.db(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Player One")).ok());
    // The starting balance is written straight to the table, because changeBalance itself would
    // refuse to reach some of these values.
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE user SET owning = ? WHERE name = 'Player One'"), {owning}));
    const qint64 id = rows<UserData>(c.db(), Query::filter(QStringLiteral("name = 'Player One'"))).value(0).id;

    const Outcome outcome = ops.changeBalance(adminOnly(), kAdminPin, id, amount,
                                              pay ? CustomerOperations::Balance::Pay : CustomerOperations::Balance::Borrow);
    QCOMPARE(outcome.ok(), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(outcome.message, refusal);
        QVERIFY(!outcome.closeDialog);
    }
    // The comparison is on the text, so a refused change must leave even the spelling alone:
    // "00.00" may not turn into "0.0".
    QCOMPARE(rows<UserData>(c.db(), Query::filter(QStringLiteral("id = ?"), {id})).value(0).owning, stored);
}

void TestCatalogueOperations::customerGuardsAndEmptyAmount()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    CustomerOperations ops(c.db(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Player One")).ok());
    QVERIFY(ops.add(QStringLiteral("Day Team")).ok());
    // Sorted by name the rows are Day Team, Guest, Player One. Index 1 is the seeded guest, which
    // is why the player is at index 2 although only two customers were added.
    const auto all = rows<UserData>(c.db(), Query::all().orderedBy(QStringLiteral("name")));
    const qint64 day = all.at(0).id;
    const qint64 player = all.at(2).id;
    QCOMPARE(all.at(1).name, QStringLiteral("Guest"));

    // The PIN is right; the blank is trimmed to nothing, and an empty amount is refused instead of
    // being read as zero.
    const Outcome empty = ops.changeBalance(adminOnly(), kAdminPin, player, QStringLiteral(" "), CustomerOperations::Balance::Pay);
    QCOMPARE(empty.message, QStringLiteral("Entered a wrong input\nEnter only digits"));
    QVERIFY(!empty.closeDialog);
    // Again both a wrong entry against a stored PIN and an entry with no PIN stored. The rename
    // and the removal type nothing at all, which must fail in either case.
    for (const Credentials& creds : {adminOnly(), Credentials()}) {
        QCOMPARE(ops.changeBalance(creds, QStringLiteral("1"), player, QStringLiteral("5"), CustomerOperations::Balance::Pay).message,
                 QStringLiteral("Wrong Password"));
        QCOMPARE(ops.rename(creds, QString(), player, QStringLiteral("P1")).message, QStringLiteral("Wrong Password"));
        QCOMPARE(ops.remove(creds, QString(), player).message, QStringLiteral("Wrong Password"));
    }
    QCOMPARE(rows<UserData>(c.db(), Query::filter(QStringLiteral("id = ?"), {player})).value(0).owning, QStringLiteral("00.00"));

    // As with consoles, a taken name closes the rename dialog, whereas a refused amount keeps its
    // dialog open.
    const Outcome taken = ops.rename(adminOnly(), kAdminPin, player, QStringLiteral("Day Team"));
    QCOMPARE(taken.message, QStringLiteral("Day Team is already taken"));
    QVERIFY(taken.closeDialog);
    QCOMPARE(ops.rename(adminOnly(), kAdminPin, player, QStringLiteral("P1")).message,
             QStringLiteral("Name change successfully\nNew name is P1"));
    QCOMPARE(ops.remove(adminOnly(), kAdminPin, day).message, QStringLiteral("User Deleted"));
    // The customer list includes the seeded guest, while the lists of types and attendants hide
    // their seeds.
    QCOMPARE(names<UserData>(c.db(), CustomerOperations::listQuery({}, CustomerSort::Name, false)),
             (QStringList{QStringLiteral("Guest"), QStringLiteral("P1")}));
    // A balance edited into something that is not a number is left alone.
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE user SET owning = 'lots' WHERE name = 'P1'")));
    // "lots" cannot be added to, so the change is refused; counting it as zero would overwrite
    // whatever had been written there.
    QVERIFY(!ops.changeBalance(adminOnly(), kAdminPin, player, QStringLiteral("5"), CustomerOperations::Balance::Pay).ok());
    QCOMPARE(rows<UserData>(c.db(), Query::filter(QStringLiteral("id = ?"), {player})).value(0).owning, QStringLiteral("lots"));
}

// Every balance change leaves a line in the customer's history, written with it or not at all.
void TestCatalogueOperations::customerBalanceChangesAreRecorded()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    // The third argument is the attendant's name, which the operations copy into every history
    // line they write.
    CustomerOperations ops(c.db(), c.clock(), QStringLiteral("Kofi"));
    QVERIFY(ops.add(QStringLiteral("Player One")).ok());
    const qint64 id = rows<UserData>(c.db(), Query::filter(QStringLiteral("name = 'Player One'"))).value(0).id;
    auto owning = [&] { return rows<UserData>(c.db(), Query::filter(QStringLiteral("id = ?"), {id})).value(0).owning; };
    BalanceHistory history(c.db());

    // The time is taken before the payment. The clock moves only through advance(), so the payment
    // is stamped with exactly this time and the borrowing exactly five minutes later.
    const DateTime paidAt = c.clock().now();
    QVERIFY(ops.changeBalance(adminOnly(), kAdminPin, id, QStringLiteral("50"), CustomerOperations::Balance::Pay).ok());
    t.clock().advance(std::chrono::minutes(5));
    QVERIFY(ops.changeBalance(adminOnly(), kAdminPin, id, QStringLiteral("70"), CustomerOperations::Balance::Borrow).ok());
    // Refused changes leave no line.
    QVERIFY(!ops.changeBalance(adminOnly(), QStringLiteral("1"), id, QStringLiteral("5"), CustomerOperations::Balance::Pay).ok());
    // One refusal comes from the wrong PIN and one from the empty amount, so neither the check of
    // the PIN nor that of the amount may come after the history line is written.
    QVERIFY(!ops.changeBalance(adminOnly(), kAdminPin, id, QString(), CustomerOperations::Balance::Pay).ok());

    auto lines = history.ofCustomer(id);
    QVERIFY2(lines.ok(), qPrintable(lines.error()));
    QCOMPARE(lines->size(), 2);
    const BalanceChangeData borrowed = lines->at(0); // the latest first
    QCOMPARE(borrowed.kind, QStringLiteral("Borrow"));
    QCOMPARE(borrowed.amount, 70.0);
    // The lines form a chain: the balance before one change is the balance after the previous one,
    // here "50.0". Both are kept as the texts that stood in the customer's row, while the amount
    // is a number.
    QCOMPARE(borrowed.balanceBefore, QStringLiteral("50.0"));
    QCOMPARE(borrowed.balanceAfter, QStringLiteral("-20.0"));
    QCOMPARE(borrowed.changedAt, paidAt + std::chrono::minutes(5));
    const BalanceChangeData paid = lines->at(1);
    QCOMPARE(paid.kind, QStringLiteral("Pay"));
    QCOMPARE(paid.balanceBefore, QStringLiteral("00.00"));
    QCOMPARE(paid.balanceAfter, QStringLiteral("50.0"));
    QCOMPARE(paid.changedAt, paidAt);
    for (const BalanceChangeData& line : *lines) {
        QCOMPARE(line.customerId, id);
        QCOMPARE(line.customer, QStringLiteral("Player One"));
        QCOMPARE(line.attendant, QStringLiteral("Kofi"));
    }

    // A history that cannot be written stops the change: the balance stays as it was.
    QVERIFY(c.db().connection()->run(QStringLiteral("ALTER TABLE balance_change RENAME TO balance_change_away")));
    // With its table renamed away the history line cannot be written. Had the balance been updated
    // on its own it would now read -15.0; it has to stay at -20.0, so the two writes belong in one
    // transaction.
    const Outcome refused = ops.changeBalance(adminOnly(), kAdminPin, id, QStringLiteral("5"), CustomerOperations::Balance::Pay);
    QVERIFY(!refused.ok());
    QVERIFY(!refused.closeDialog);
    QVERIFY2(refused.message.contains(QLatin1String("balance_change")), qPrintable(refused.message));
    QCOMPARE(owning(), QStringLiteral("-20.0"));
}

void TestCatalogueOperations::customerOwningSortsAsText()
{
    test::TestContext t;
    AppContext& c = t.ctx();
    CustomerOperations ops(c.db(), c.clock());
    QVERIFY(ops.add(QStringLiteral("Twenty")).ok());
    QVERIFY(ops.add(QStringLiteral("Hundred")).ok());
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE user SET owning = '20.0' WHERE name = 'Twenty'")));
    QVERIFY(c.db().connection()->run(QStringLiteral("UPDATE user SET owning = '100.0' WHERE name = 'Hundred'")));
    // Balances are text and sort character by character, so "100.0" comes before "20.0" because
    // "1" is before "2". The larger amount is deliberately listed first in the ascending order.
    QCOMPARE(names<UserData>(c.db(), CustomerOperations::listQuery({}, CustomerSort::Owning, false)),
             (QStringList{QStringLiteral("Guest"), QStringLiteral("Hundred"), QStringLiteral("Twenty")}));
    QCOMPARE(names<UserData>(c.db(), CustomerOperations::listQuery({}, CustomerSort::Owning, true)),
             (QStringList{QStringLiteral("Twenty"), QStringLiteral("Hundred"), QStringLiteral("Guest")}));
}

// The customer lists, read a page at a time off the UI thread, reach every row the list's query
// selects, in its order, including the order of rows that tie (many owe the same), for both
// tables, both sort keys and both directions.
void TestCatalogueOperations::customerFeedsPageThroughTheListsOrder_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<CustomerSort>("sort");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("search");
    // Two tables, two sort keys, two directions and two searches make sixteen cases. The second
    // search has blanks around it, which are trimmed; the rest is a pattern that matches the names
    // "Customer 1" to "Customer 3".
    for (bool online : {false, true})
        for (CustomerSort sort : {CustomerSort::Name, CustomerSort::Owning})
            for (bool descending : {false, true})
                for (const char* search : {"", " er [1-3] "})
                    QTest::addRow("%s by %s %s \"%s\"", online ? "online" : "local", sort == CustomerSort::Name ? "name" : "owning",
                                  descending ? "down" : "up", search)
                        << online << sort << descending << QString::fromLatin1(search);
}

void TestCatalogueOperations::customerFeedsPageThroughTheListsOrder()
{
    QFETCH(bool, online);
    QFETCH(CustomerSort, sort);
    QFETCH(bool, descending);
    QFETCH(QString, search);
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    // Names repeat every 9 rows and balances every 4, so 700 rows hold only 36 different pairs and
    // 175 rows share each balance. Ties therefore run across page borders, which is where a paged
    // read could skip a row or repeat one.
    const QStringList owing = {QStringLiteral("00.00"), QStringLiteral("-20.0"), QStringLiteral("100.0"), QStringLiteral("5.0")};
    // All 700 rows go in as one transaction. The first failed insert returns a failing Status,
    // which the QVERIFY around the call reports.
    QVERIFY(db.transaction([&]() -> Status {
        for (int i = 0; i < 700; ++i) {
            const QString name = QStringLiteral("Customer %1").arg(i % 9);
            // Starts as a failure only to have a value; both branches replace it with the result
            // of their own insert.
            Result<qint64> added = Result<qint64>::failure(QString());
            if (online) {
                OnlineUserCompanion u;
                // The uid and the e-mail carry the full counter and are therefore unique, unlike
                // the name. That makes the e-mail fit to identify a row when the order is
                // compared.
                u.uid = QStringLiteral("uid-%1").arg(i);
                u.name = name;
                u.email = QStringLiteral("p%1@example.com").arg(i);
                u.photoUrl = QString();
                u.addedDate = t.clock().now();
                u.playTime = 0;
                u.point = 0;
                u.owning = owing.at(i % 4);
                added = db.insert(u);
            } else {
                UserCompanion u;
                u.name = name;
                u.addedDate = t.clock().now();
                u.playTime = 0;
                u.owning = owing.at(i % 4);
                added = db.insert(u);
            }
            if (!added)
                return Status::failure(added.error());
        }
        return Status();
    }));
    // What the list's query selects, each row told by its id (local) or its e-mail (online).
    const Query listed = CustomerOperations::listQuery(search, sort, descending);
    // The reference order comes from running the list's query in one go. Names would not do here,
    // as many rows share one and swapped ties would go unnoticed.
    QStringList expected;
    if (online)
        for (const OnlineUserData& u : rows<OnlineUserData>(db, listed))
            expected << u.email;
    else
        for (const UserData& u : rows<UserData>(db, listed))
            expected << QString::number(u.id);
    // Without more rows than one page holds, nothing below would test the paging. The narrow
    // search is the tight case: three names with 78 rows each give 234 rows, so the page size has
    // to stay below that.
    QVERIFY(expected.size() > CustomerFeed::kPageRows);

    // The feed is told at construction which table it reads; the search, sort key and direction
    // come with setView, which has to be called before pages are read.
    CustomerFeed feed(db, t.ctx().reader(), online);
    feed.setView({search, sort, descending});
    // Reads on until the feed has no more pages and gives their number. More than one proves that
    // the lines were really put together from several reads.
    QVERIFY(test::readEveryPage(feed) > 1);
    QStringList got;
    for (const CustomerLine& line : feed.lines())
        got << (online ? line.email : QString::number(line.id));
    // One comparison covers missing rows, repeated rows and the order of ties.
    QCOMPARE(got, expected);
}

void TestCatalogueOperations::searchIsACaseInsensitiveRegularExpression_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("consoles");  // nothing listed for an invalid pattern
    QTest::addColumn<bool>("valid");
    // The order is by character code, not by alphabet: capitals come before small letters, so
    // "PS5" precedes "Player One" and "ps4" comes last.
    QTest::newRow("empty") << "" << QStringList{"Day Team", "Guest", "PS5", "Player One", "ps4"} << true;
    QTest::newRow("substring any case") << "ps" << QStringList{"PS5", "ps4"} << true;
    QTest::newRow("ay") << "ay" << QStringList{"Day Team", "Player One"} << true;
    // The anchors apply to the whole name: it must begin with a p of either case and end in a
    // digit. "Player One" starts correctly but ends in a letter.
    QTest::newRow("anchored") << "^p.*\\d$" << QStringList{"PS5", "ps4"} << true;
    // The quote and the semicolon reach the database as part of the pattern and not as SQL, so the
    // search is valid and simply matches nothing.
    QTest::newRow("quote is data") << "'; DROP TABLE console; --" << QStringList{} << true;
    QTest::newRow("no match") << "zz" << QStringList{} << true;
    // An unclosed bracket is no regular expression. The query has to report an error, which is
    // different from the empty list of a search without matches.
    QTest::newRow("invalid") << "[" << QStringList{} << false;
}

void TestCatalogueOperations::searchIsACaseInsensitiveRegularExpression()
{
    QFETCH(QString, search);
    QFETCH(QStringList, consoles);
    QFETCH(bool, valid);
    test::TestContext t;
    AppContext& c = t.ctx();
    ConsoleOperations ops(c.db(), c.clock());
    CustomerOperations customers(c.db(), c.clock());
    for (const char* name : {"PS5", "ps4", "Day Team", "Player One", "Guest"}) {
        QVERIFY(ops.add(QString::fromLatin1(name), {}).ok());
        // Consoles and customers get the same five names so that one expected list serves both.
        // "Guest" is skipped for customers because the seeded guest already has that name and the
        // add would be refused. The QByteArray makes this a comparison of texts and not of
        // pointers.
        if (QByteArray(name) != "Guest")
            QVERIFY(customers.add(QString::fromLatin1(name)).ok());
    }
    // Calls the database directly, because the rows helper would end the whole run on the error
    // that the invalid pattern is meant to give.
    const auto listed = c.db().get<ConsoleData>(ConsoleOperations::listQuery(search));
    QCOMPARE(listed.ok(), valid);
    if (valid) {
        QStringList got;
        for (const ConsoleData& r : *listed)
            got << r.name;
        QCOMPARE(got, consoles);
        // The customer lists trim the text and match the same way.
        const auto users = c.db().get<UserData>(CustomerOperations::listQuery(QStringLiteral(" ") + search + QStringLiteral(" "),
                                                                              CustomerSort::Name, false));
        // Only the number of customers is compared with the expected list. As both tables hold the
        // same names, equal counts show that the blanks added around the search made no
        // difference.
        QVERIFY(users.ok());
        QCOMPARE(users->size(), consoles.size());
    }
    // Whatever the text was, the table is intact and a valid search works again.
    QCOMPARE(c.db().get<ConsoleData>(ConsoleOperations::listQuery(QStringLiteral("5")))->size(), 1);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The class is
// declared in a .cpp with Q_OBJECT, so the moc output has to be included after it for the slots to
// be found.
QTEST_GUILESS_MAIN(TestCatalogueOperations)
#include "tst_catalogue_operations.moc"
