// The catalogue's screens driven through their real widgets, headless: console types and prices,
// attendants, consoles and customers.

#include "admin/AdminSettingsPage.h"
#include "admin/DeletedRecordsDialog.h"
#include "catalogue/AttendantDialogs.h"
#include "catalogue/AttendantListDialog.h"
#include "catalogue/AttendantOperations.h"
#include "catalogue/ConsoleDialogs.h"
#include "catalogue/ConsoleOperations.h"
#include "catalogue/ConsolePicker.h"
#include "catalogue/ConsoleTypeDialogs.h"
#include "catalogue/ConsoleTypeListDialog.h"
#include "catalogue/ConsoleTypeOperations.h"
#include "catalogue/ConsolesPage.h"
#include "catalogue/CustomerDialogs.h"
#include "catalogue/CustomerList.h"
#include "catalogue/CustomerOperations.h"
#include "catalogue/CustomersPage.h"
#include "db/ListFeed.h"
#include "db/LocalDatabase.h"
#include "prefs/Credentials.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "support/AppHarness.h"
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "widgets/ListFrame.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace velmo;
using namespace velmo::test;

namespace {

// The plain PIN that the tests type into the dialogs. Code that checks it is given the encoded
// form instead, either through setAdminPin or, in the markup test, through a Credentials object.
const QString kPin = QStringLiteral("4321");

// Gives the context an admin PIN. Tests that submit a PIN dialog call it right after making their
// TestContext, because PIN dialogs opened without a stored PIN come up disabled.
void setAdminPin(AppContext& ctx)
{
    // Encoded on the first call only; later tests store the same text in their own context.
    static const QString stored = encodePassword(kPin);
    ctx.prefs().set(pref::adminPin, stored);
}

// A window for dialogs to open over.
std::unique_ptr<QWidget> hostWindow()
{
    // The caller owns the window, and dialogs made with it as parent are destroyed with it.
    // Declare it after the TestContext: locals are destroyed in reverse order, so the dialogs go
    // before the context they were given.
    auto host = std::make_unique<QWidget>();
    host->resize(1280, 800);
    host->show();
    // A warning rather than QVERIFY, which by default leaves the failing function with a plain
    // return and so does not fit one that returns a pointer.
    if (!QTest::qWaitForWindowExposed(host.get()))
        qWarning("The host window was not exposed");
    return host;
}

// Labels under `root` that would read their text as markup, as "objectName: text".
QStringList markupLabels(QWidget* root)
{
    // The search goes down through the whole tree below root, hidden labels included, but root
    // itself is not looked at. An empty result is the passing case; otherwise the texts name the
    // labels to correct.
    QStringList found;
    // A label left at its default format, Qt::AutoText, is reported even when its present text is
    // plain: a label "title" showing "Guest" gives "title: Guest". Such a label would turn to
    // markup as soon as a name looked like it. Empty labels are passed over, so a text must be set
    // before the check.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
            found << label->objectName() + QStringLiteral(": ") + label->text();
    return found;
}

} // namespace

// Each test slot builds its own TestContext, so no test relies on records or preferences left by
// another. Within a test the steps do build on each other: rows, passwords and sort order set
// early are used further down. Most effects arrive through the event loop, so the QTRY macros wait
// for them, and plain QVERIFY or QCOMPARE follows once the awaited state is there.
class TestCatalogueGui : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void consoleTypeEditorAddsPricesAndRenamesHeadings();
    void consoleTypeDialogsAreDisabledWithoutAdminPin();
    void attendantListAddsSwitchesAndDeletes();
    void consolesPageAddsSearchesAndRetypes();
    void customersPageKeepsBalancesSortsAndSwitchesTabs();
    void customerListKeepsItsRowsWhenReadingFails();
    void customerListReadsOnAsItScrolls();
    void pagesOpenFromTheSidePanel();
    void namesShowAsWrittenNotAsMarkup();
};

// QtTest calls the slot of this name after each test function, failed ones included. A dialog
// counts as a top-level widget even when it has a parent. Those parented to a test's host window
// have already gone with it when the function returned.
void TestCatalogueGui::cleanup()
{
    // Dialogs left over by a failed test must not answer for the next one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            delete w;
}

// Takes one console type through its whole life: added, priced, given a multiplier, seen under a
// renamed heading and deleted. Each part works on row 0 as the part before left it, so they cannot
// be reordered. Column 3 holds the one hour price and column 8 the multiplier.
void TestCatalogueGui::consoleTypeEditorAddsPricesAndRenamesHeadings()
{
    TestContext t;
    setAdminPin(t.ctx());
    auto host = hostWindow();
    auto* list = new ConsoleTypeListDialog(t.ctx(), nullptr, host.get());
    list->open();
    QTableWidget* table = list->list()->table();
    // Waiting for the first read gives the row count below its meaning: a table not yet filled
    // would have no rows either.
    QTRY_VERIFY(!list->list()->isLoading());
    QCOMPARE(table->rowCount(), 0); // the seed type is not listed; the headings show alone
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("1 Hr"));
    QCOMPARE(table->horizontalHeaderItem(3)->toolTip(), QStringLiteral("1 Hour"));

    click(find<QToolButton>(list, QStringLiteral("addButton")));
    AddConsoleTypeDialog* add = nullptr;
    // QTRY_VERIFY evaluates its expression again and again until it holds, so the pointer is
    // looked up afresh each time and is set once the dialog shows. The inner parentheses mark the
    // assignment as intended.
    QTRY_VERIFY((add = visibleWindow<AddConsoleTypeDialog>()));
    typeText(find<QLineEdit>(add, QStringLiteral("nameField")), QStringLiteral("PS5"));
    typeText(find<QLineEdit>(add, QStringLiteral("pinField")), kPin);
    QTest::keyClick(find<QLineEdit>(add, QStringLiteral("pinField")), Qt::Key_Return);
    QTRY_VERIFY(!visibleWindow<AddConsoleTypeDialog>());
    // Toasts are looked up over the host window, not over the dialog, which has closed by now. The
    // test asks whether the text is among them, as others may still be showing.
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("PS5 is Added")));
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("1"));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("PS5"));
    // A new type starts with its prices at zero; amounts carry the currency in front, the
    // multiplier an x. The date below is a literal, so it depends on the clock of the TestContext
    // and not on the day the test is run.
    QCOMPARE(cellText(table, 0, 3), QStringLiteral("GH₵ 0.0"));
    QCOMPARE(cellText(table, 0, 8), QStringLiteral("x0.0"));
    QCOMPARE(cellText(table, 0, 10), QStringLiteral("Dec 16, 2026"));

    // A price: the amount filter keeps two decimals.
    clickCell(table, 0, 3);
    ChangePriceDialog* price = nullptr;
    QTRY_VERIFY((price = visibleWindow<ChangePriceDialog>()));
    QCOMPARE(price->windowTitle(), QStringLiteral("1 Hr Pricing"));
    auto* amount = find<QLineEdit>(price, QStringLiteral("amountField"));
    QCOMPARE(amount->placeholderText(), QStringLiteral("Enter Amount (GH₵)"));
    // A lone point passes the filter but is no price: refused, and the dialog stays open.
    typeText(amount, QStringLiteral("."));
    typeText(find<QLineEdit>(price, QStringLiteral("pinField")), kPin);
    click(find<QPushButton>(price, QStringLiteral("changePriceButton")));
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("\".\" is not a valid amount")));
    QVERIFY(price->isVisible());
    QCOMPARE(cellText(table, 0, 3), QStringLiteral("GH₵ 0.0"));
    // Both fields are emptied so that the next try starts afresh instead of following on from the
    // refused point.
    amount->clear();
    find<QLineEdit>(price, QStringLiteral("pinField"))->clear();
    // The filter works while typing: "12.34" is accepted and the last 5, a third decimal, is
    // dropped. The amount is cut, not rounded up to 12.35.
    typeText(amount, QStringLiteral("12.345"));
    QCOMPARE(amount->text(), QStringLiteral("12.34"));
    typeText(find<QLineEdit>(price, QStringLiteral("pinField")), QStringLiteral("0000"));
    click(find<QPushButton>(price, QStringLiteral("changePriceButton")));
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("Wrong Pin")));
    QVERIFY(price->isVisible());
    // Only the PIN is entered again. The amount typed before must outlive the refusal, since 12.34
    // is what gets stored below.
    find<QLineEdit>(price, QStringLiteral("pinField"))->clear();
    typeText(find<QLineEdit>(price, QStringLiteral("pinField")), kPin);
    click(find<QPushButton>(price, QStringLiteral("changePriceButton")));
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("1 Hr price changed to GH₵ 12.34")));
    QTRY_COMPARE(cellText(table, 0, 3), QStringLiteral("GH₵ 12.34"));

    // A multiplier computed by Calculate Pricing and stored with the amount field left empty.
    clickCell(table, 0, 8);
    QTRY_VERIFY((price = visibleWindow<ChangePriceDialog>()));
    // The title proves that the lookup found the dialog for the multiplier column and not the
    // earlier price dialog, which is of the same class.
    QCOMPARE(price->windowTitle(), QStringLiteral("Multiplayer Pricing"));
    QCOMPARE(find<QLineEdit>(price, QStringLiteral("amountField"))->placeholderText(), QStringLiteral("Enter Amount"));
    click(find<QToolButton>(price, QStringLiteral("calculatorButton")));
    CalculatePricingDialog* calc = nullptr;
    QTRY_VERIFY((calc = visibleWindow<CalculatePricingDialog>()));
    QCOMPARE(find<QLineEdit>(calc, QStringLiteral("withPriceField"))->placeholderText(),
             QStringLiteral("30 Mins with Multiplayer Price"));
    typeText(find<QLineEdit>(calc, QStringLiteral("plainPriceField")), QStringLiteral("0"));
    typeText(find<QLineEdit>(calc, QStringLiteral("withPriceField")), QStringLiteral("30"));
    click(find<QPushButton>(calc, QStringLiteral("calculateButton")));
    QVERIFY(calc->isVisible()); // a zero plain price computes nothing, and says so
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("A multiplier needs a price above zero")));
    // With a plain price of 20 and a multiplayer price of 30, the multiplier is 30 / 20 = 1.50.
    // setText replaces the 0 that was refused.
    find<QLineEdit>(calc, QStringLiteral("plainPriceField"))->setText(QStringLiteral("20"));
    click(find<QPushButton>(calc, QStringLiteral("calculateButton")));
    QTRY_VERIFY(!visibleWindow<CalculatePricingDialog>());
    // The result arrives as the placeholder, so the field's own text is still empty. Submitting it
    // that way stores the computed value, which the cell then shows as x1.50.
    QCOMPARE(find<QLineEdit>(price, QStringLiteral("amountField"))->placeholderText(), QStringLiteral("1.50"));
    typeText(find<QLineEdit>(price, QStringLiteral("pinField")), kPin);
    click(find<QPushButton>(price, QStringLiteral("changePriceButton")));
    QTRY_COMPARE(cellText(table, 0, 8), QStringLiteral("x1.50"));
    QVERIFY(toastTexts(host.get()).contains(QStringLiteral("Multiplayer changed to 1.50")));

    // A package heading renamed; its tooltip still names the package.
    clickHeader(table, 3);
    ChangePriceLabelDialog* label = nullptr;
    QTRY_VERIFY((label = visibleWindow<ChangePriceLabelDialog>()));
    typeText(find<QLineEdit>(label, QStringLiteral("labelField")), QStringLiteral("Hourly"));
    typeText(find<QLineEdit>(label, QStringLiteral("pinField")), kPin);
    click(find<QPushButton>(label, QStringLiteral("changeLabelButton")));
    QTRY_COMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Hourly"));
    QCOMPARE(table->horizontalHeaderItem(3)->toolTip(), QStringLiteral("1 Hour"));
    // The price dialog takes its title from the heading in use, so the same cell that gave "1 Hr
    // Pricing" earlier now gives "Hourly Pricing".
    clickCell(table, 0, 3);
    QTRY_VERIFY((price = visibleWindow<ChangePriceDialog>()));
    QCOMPARE(price->windowTitle(), QStringLiteral("Hourly Pricing"));
    click(find<QPushButton>(price, QStringLiteral("cancelButton")));
    QTRY_VERIFY(!visibleWindow<ChangePriceDialog>());

    // Delete: the row goes.
    click(find<QToolButton>(table, QStringLiteral("deleteButton_0")));
    DeleteConsoleTypeDialog* del = nullptr;
    QTRY_VERIFY((del = visibleWindow<DeleteConsoleTypeDialog>()));
    typeText(find<QLineEdit>(del, QStringLiteral("pinField")), kPin);
    click(find<QPushButton>(del, QStringLiteral("deleteButton")));
    QTRY_COMPARE(table->rowCount(), 0);
    QVERIFY(toastTexts(host.get()).contains(QStringLiteral("PS5 Deleted")));
}

// Builds the dialogs directly, without a list behind them and without calling setAdminPin first.
// Nothing is submitted from the PIN dialogs, so the ids passed to them only serve to construct
// them.
void TestCatalogueGui::consoleTypeDialogsAreDisabledWithoutAdminPin()
{
    TestContext t;
    auto host = hostWindow();
    auto* add = new AddConsoleTypeDialog(t.ctx(), host.get());
    add->open();
    QVERIFY(!find<QLineEdit>(add, QStringLiteral("pinField"))->isEnabled());
    QCOMPARE(find<QLineEdit>(add, QStringLiteral("pinField"))->placeholderText(), QStringLiteral("Admin Password Not Set"));
    QVERIFY(!find<QPushButton>(add, QStringLiteral("addButton"))->isEnabled());
    QVERIFY(find<QPushButton>(add, QStringLiteral("cancelButton"))->isEnabled());
    auto* price = new ChangePriceDialog(t.ctx(), 1, QStringLiteral("1 Hr"), 3, {}, host.get());
    price->open();
    // The wording differs from that of the add dialog above, "Admin Password Not Set", and both
    // are expected as they stand. Giving them one common text means changing one of these checks.
    QCOMPARE(find<QLineEdit>(price, QStringLiteral("pinField"))->placeholderText(), QStringLiteral("Admin Pin Not Set"));
    QVERIFY(!find<QPushButton>(price, QStringLiteral("changePriceButton"))->isEnabled());
    auto* label = new ChangePriceLabelDialog(t.ctx(), 3, host.get());
    label->open();
    QVERIFY(!find<QPushButton>(label, QStringLiteral("changeLabelButton"))->isEnabled());
    auto* del = new DeleteConsoleTypeDialog(t.ctx(), 1, QStringLiteral("PS5"), host.get());
    del->open();
    QVERIFY(!find<QPushButton>(del, QStringLiteral("deleteButton"))->isEnabled());
    // The customer dialogs that need the PIN, too; adding a customer does not.
    auto* balance = new BalanceDialog(t.ctx(), -1, host.get());
    balance->open();
    QVERIFY(!find<QPushButton>(balance, QStringLiteral("payButton"))->isEnabled());
    QVERIFY(!find<QPushButton>(balance, QStringLiteral("borrowButton"))->isEnabled());
    auto* rename = new ChangeCustomerDialog(t.ctx(), -1, QStringLiteral("Guest"), host.get());
    rename->open();
    QVERIFY(!find<QPushButton>(rename, QStringLiteral("changeButton"))->isEnabled());
    auto* addUser = new AddCustomerDialog(t.ctx(), host.get());
    addUser->open();
    QVERIFY(find<QPushButton>(addUser, QStringLiteral("addButton"))->isEnabled());

    // A form is answered through its own buttons: Escape and a click outside its card leave it open.
    QPointer<QDialog> form = addUser;
    QTest::keyClick(addUser, Qt::Key_Escape);
    // The point lies in the dialog's own top left corner: the dialog widget also covers the area
    // around its card, so it receives this click itself.
    QTest::mouseClick(addUser, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(form && form->isVisible());
    click(find<QPushButton>(addUser, QStringLiteral("cancelButton")));
    QTRY_VERIFY(!form);
}

// Two attendants with the passwords "one" and "two" show who is current at each step: Desk 1 after
// adding, Desk 2 after the log-in, nobody after Desk 2 is deleted.
void TestCatalogueGui::attendantListAddsSwitchesAndDeletes()
{
    TestContext t;
    auto host = hostWindow();
    auto* list = new AttendantListDialog(t.ctx(), host.get());
    list->open();
    QTRY_VERIFY(!list->list()->isLoading());
    QCOMPARE(list->list()->currentWidget()->objectName(), QStringLiteral("emptyText"));

    for (const QString& name : {QStringLiteral("Desk 1"), QStringLiteral("Desk 2")}) {
        click(find<QToolButton>(list, QStringLiteral("addButton")));
        AddAttendantDialog* add = nullptr;
        QTRY_VERIFY((add = visibleWindow<AddAttendantDialog>()));
        typeText(find<QLineEdit>(add, QStringLiteral("nameField")), name);
        typeText(find<QLineEdit>(add, QStringLiteral("passwordField")), name == QLatin1String("Desk 1") ? QStringLiteral("one") : QStringLiteral("two"));
        QTest::keyClick(find<QLineEdit>(add, QStringLiteral("passwordField")), Qt::Key_Return);
        QTRY_VERIFY(!visibleWindow<AddAttendantDialog>());
        QTRY_VERIFY(toastTexts(host.get()).contains(name + QStringLiteral(" is Added")));
    }
    QTableWidget* table = list->list()->table();
    QTRY_COMPARE(table->rowCount(), 2);
    // Looks the switch up by its row at each call, so no pointer is held to a widget that a
    // refresh of the rows might replace.
    auto active = [&](int row) { return find<QCheckBox>(table, QStringLiteral("activeSwitch_%1").arg(row))->isChecked(); };
    // The first attendant added becomes the current one; adding a second does not take that over.
    QVERIFY(active(0));
    QVERIFY(!active(1));

    // The switch's toggle action asks for the log-in as a click does; the switch waits for it.
    QVERIFY(toggleAccessibly(find<QCheckBox>(table, QStringLiteral("activeSwitch_1"))));
    SwitchAttendantLoginDialog* login = nullptr;
    QTRY_VERIFY((login = visibleWindow<SwitchAttendantLoginDialog>()));
    QVERIFY(!active(1));
    // Closing the log-in without a password must leave the switch as it was, which the check after
    // the wait confirms.
    login->finish(QDialog::Rejected);
    QTRY_VERIFY(!visibleWindow<SwitchAttendantLoginDialog>());
    QVERIFY(!active(1));

    // Switching to Desk 2: a wrong password empties the field, the right one moves the switch.
    click(find<QCheckBox>(table, QStringLiteral("activeSwitch_1")));
    login = nullptr;
    QTRY_VERIFY((login = visibleWindow<SwitchAttendantLoginDialog>()));
    QVERIFY(!active(1));
    auto* password = find<QLineEdit>(login, QStringLiteral("passwordField"));
    // "one" is the right password for Desk 1, the current attendant, yet it is refused: the log-in
    // is checked against the attendant being switched to.
    typeText(password, QStringLiteral("one"));
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("Invalid Password")));
    QVERIFY(password->text().isEmpty());
    typeText(password, QStringLiteral("two"));
    click(find<QPushButton>(login, QStringLiteral("loginButton")));
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("Successful logged as Desk 2")));
    QTRY_VERIFY(active(1));
    QVERIFY(!active(0));

    // Deleting the current attendant: afterwards the delete dialog is disabled.
    click(find<QToolButton>(table, QStringLiteral("deleteButton_1")));
    DeleteAttendantDialog* del = nullptr;
    QTRY_VERIFY((del = visibleWindow<DeleteAttendantDialog>()));
    typeText(find<QLineEdit>(del, QStringLiteral("passwordField")), QStringLiteral("two"));
    click(find<QPushButton>(del, QStringLiteral("deleteButton")));
    QTRY_COMPARE(table->rowCount(), 1);
    // The fallback 0 differs from the expected -1, so the check passes only if -1 was really
    // stored; a missing entry would yield 0.
    QCOMPARE(t.ctx().prefs().get(pref::timerID, qint64(0)), -1);
    // Desk 1 does have a password, yet its delete dialog is disabled. What counts is whether an
    // attendant is logged in, and deleting the current one has ended that.
    click(find<QToolButton>(table, QStringLiteral("deleteButton_0")));
    QTRY_VERIFY((del = visibleWindow<DeleteAttendantDialog>()));
    QCOMPARE(find<QLineEdit>(del, QStringLiteral("passwordField"))->placeholderText(), QStringLiteral("Password Not Set"));
    QVERIFY(!find<QLineEdit>(del, QStringLiteral("passwordField"))->isEnabled());
    QVERIFY(!find<QPushButton>(del, QStringLiteral("deleteButton"))->isEnabled());
}

// The page is shown as a window of its own, without the shell around it, so its toasts are looked
// up over the page itself.
void TestCatalogueGui::consolesPageAddsSearchesAndRetypes()
{
    TestContext t;
    setAdminPin(t.ctx());
    ConsolesPage page(t.ctx());
    page.resize(1280, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY(!page.list()->isLoading());
    QCOMPARE(page.list()->currentWidget()->objectName(), QStringLiteral("emptyText"));

    // The names differ in case on purpose: the search further down must find two of them with
    // "ps". The database offers no console type yet, so each console is added without one and is
    // listed under "Default".
    for (const QString& name : {QStringLiteral("PS5"), QStringLiteral("ps4"), QStringLiteral("Xbox")}) {
        click(find<QToolButton>(&page, QStringLiteral("addButton")));
        AddConsoleDialog* add = nullptr;
        QTRY_VERIFY((add = visibleWindow<AddConsoleDialog>()));
        // Waiting for the empty text lets the picker finish its read before the form is sent.
        QTRY_VERIFY(find<NamePicker>(add, QStringLiteral("consoleTypeDropdown"))->isEmptyShown()); // "No Console Type"
        typeText(find<QLineEdit>(add, QStringLiteral("nameField")), name);
        QTest::keyClick(find<QLineEdit>(add, QStringLiteral("nameField")), Qt::Key_Return);
        QTRY_VERIFY(!visibleWindow<AddConsoleDialog>());
    }
    QVERIFY(toastTexts(&page).contains(QStringLiteral("PS5 is Added\nUpload Console at Admin Settings")));
    QTableWidget* table = page.list()->table();
    QTRY_COMPARE(table->rowCount(), 3);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("PS5"));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("Free"));
    QVERIFY(cellText(table, 0, 3).startsWith(QStringLiteral("Default")));
    QCOMPARE(cellText(table, 0, 4), QStringLiteral("December 16, 2026"));

    auto* search = find<QLineEdit>(&page, QStringLiteral("searchField"));
    typeText(search, QStringLiteral("ps"));
    QTRY_COMPARE(table->rowCount(), 2);
    search->clear();
    // The search text is a pattern, and an opening bracket alone is an unfinished set. It must
    // match nothing and bring up the empty text, without an error dialog.
    typeText(search, QStringLiteral("["));
    QTRY_COMPARE(page.list()->currentWidget()->objectName(), QStringLiteral("emptyText"));
    QVERIFY(!visibleWindow<QDialog>());
    // Typed after the bracket already in the field, this makes "[x]", a set holding one letter. Of
    // the three names only the third contains an x, and it is found although its X is a capital.
    typeText(search, QStringLiteral("x]"));
    QTRY_COMPARE(page.list()->currentWidget(), static_cast<QWidget*>(table));
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Xbox"));

    // Nobody logged in: the password dialogs are disabled even with an admin PIN.
    clickCell(table, 0, 3);
    ChangeConsoleTypeDialog* retype = nullptr;
    QTRY_VERIFY((retype = visibleWindow<ChangeConsoleTypeDialog>()));
    QCOMPARE(find<QLineEdit>(retype, QStringLiteral("passwordField"))->placeholderText(), QStringLiteral("Password Not Set"));
    QVERIFY(!find<QPushButton>(retype, QStringLiteral("changeTypeButton"))->isEnabled());
    click(find<QPushButton>(retype, QStringLiteral("cancelButton")));

    // With an attendant logged in, the admin PIN is accepted too.
    t.ctx().prefs().set(pref::pin, encodePassword(QStringLiteral("desk")));
    // The type is written straight to the database before the dialog is opened again, so the new
    // dialog's picker finds it when it reads its names.
    QVERIFY(t.ctx().db().connection()->run(QStringLiteral(
        "INSERT INTO console_type (name, added_date, thirty_minute, noble, uprising, worrier, master_chief, predator) "
        "VALUES ('Series X', 0, '0.0', '0.0', '0.0', '0.0', '0.0', '0.0')")));
    clickCell(table, 0, 3);
    QTRY_VERIFY((retype = visibleWindow<ChangeConsoleTypeDialog>()));
    auto* password = find<QLineEdit>(retype, QStringLiteral("passwordField"));
    QCOMPARE(password->placeholderText(), QStringLiteral("Enter Password"));
    typeText(password, kPin);
    click(find<QPushButton>(retype, QStringLiteral("changeTypeButton")));
    // The password is right, so the refusal is about the missing choice alone, and the dialog
    // stays open for it.
    QTRY_VERIFY(toastTexts(&page).contains(QStringLiteral("Console Type not selected")));
    auto* dropdown = find<NamePicker>(retype, QStringLiteral("consoleTypeDropdown"));
    QTRY_VERIFY(!dropdown->isLoading());
    // The inserted type is the only entry; the seed type is not offered here either.
    QCOMPARE(dropdown->comboBox()->count(), 1);
    dropdown->comboBox()->setFocus();
    // Nothing is chosen at first, so one press of Down selects the first entry.
    QTest::keyClick(dropdown->comboBox(), Qt::Key_Down);
    QCOMPARE(dropdown->comboBox()->currentText(), QStringLiteral("Series X"));
    {
        // Screen readers name a closed drop-down by its choice: what it is for comes from its label.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dropdown->comboBox());
        QStringList labels;
        for (const auto& [label, relation] : box->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{dropdown->comboBox()->placeholderText()});
    }
    // The PIN is not typed again: it is still in the field, as a refusal for a missing type does
    // not empty it.
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_VERIFY(toastTexts(&page).contains(QStringLiteral("Console Type changed to Series X")));
    QTRY_VERIFY(cellText(table, 0, 3).startsWith(QStringLiteral("Series X")));
}

void TestCatalogueGui::customersPageKeepsBalancesSortsAndSwitchesTabs()
{
    TestContext t;
    setAdminPin(t.ctx());
    {
        // The page lives in a block of its own so that it is destroyed before the context is
        // restarted further down.
        CustomersPage page(t.ctx());
        page.resize(1280, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.showsLocal());
        QTableWidget* table = page.localList()->list()->table();
        QTRY_COMPARE(table->rowCount(), 1); // Guest

        click(find<QToolButton>(&page, QStringLiteral("addButton")));
        AddCustomerDialog* add = nullptr;
        QTRY_VERIFY((add = visibleWindow<AddCustomerDialog>()));
        typeText(find<QLineEdit>(add, QStringLiteral("nameField")), QStringLiteral("Player One"));
        QTest::keyClick(find<QLineEdit>(add, QStringLiteral("nameField")), Qt::Key_Return);
        QTRY_COMPARE(table->rowCount(), 2);
        QCOMPARE(cellText(table, 1, 1), QStringLiteral("Player One"));
        QVERIFY(cellText(table, 1, 3).startsWith(QStringLiteral("GHC 00.00")));

        // Pays or borrows for the customer on row 1, so it is used before sorting or searching
        // moves the rows. It waits for the dialog to close, so the next lookup cannot find the old
        // one. The lambda returns nothing, which the test macros need.
        auto changeBalance = [&](const QString& amountText, const char* button) {
            clickCell(table, 1, 3);
            BalanceDialog* cost = nullptr;
            QTRY_VERIFY((cost = visibleWindow<BalanceDialog>()));
            QCOMPARE(cost->windowTitle(), QStringLiteral("Cost"));
            typeText(find<QLineEdit>(cost, QStringLiteral("amountField")), amountText);
            typeText(find<QLineEdit>(cost, QStringLiteral("pinField")), kPin);
            click(find<QPushButton>(cost, QString::fromLatin1(button)));
            QTRY_VERIFY(!visibleWindow<BalanceDialog>());
        };
        changeBalance(QStringLiteral("5-0"), "payButton"); // only digits reach the field
        QTRY_VERIFY(cellText(table, 1, 3).startsWith(QStringLiteral("GHC 50.0")));
        QVERIFY(toastTexts(&page).contains(QStringLiteral("Player One paid GH₵ 50")));
        // Amounts are entered without a sign and the button decides the direction: 50 paid and
        // then 70 borrowed gives 50 - 70 = -20.
        changeBalance(QStringLiteral("70"), "borrowButton");
        QTRY_VERIFY(cellText(table, 1, 3).startsWith(QStringLiteral("GHC -20.0")));
        // The dialog shows the customer's history, the latest change first.
        clickCell(table, 1, 3);
        BalanceDialog* cost = nullptr;
        QTRY_VERIFY((cost = visibleWindow<BalanceDialog>()));
        auto* history = find<QTreeWidget>(cost, QStringLiteral("balanceHistory"));
        QCOMPARE(history->topLevelItemCount(), 2);
        QCOMPARE(history->topLevelItem(0)->text(1), QStringLiteral("Borrow -GH₵ 70.00"));
        // Column 1 shows the change itself and column 2 the balance it led to, here 50 - 70.
        QCOMPARE(history->topLevelItem(0)->text(2), QStringLiteral("GH₵ -20.0"));
        QCOMPARE(history->topLevelItem(1)->text(1), QStringLiteral("Pay +GH₵ 50.00"));
        cost->finish(QDialog::Rejected); // it has no button that only closes it
        QTRY_VERIFY(!visibleWindow<BalanceDialog>());

        // Owning while sorted by name ascending: owning descending, as text.
        clickHeader(table, 3);
        QVERIFY(page.localList()->descending());
        QTRY_COMPARE(cellText(table, 0, 1), QStringLiteral("Guest")); // "00.00" > "-20.0" as text
        // The name heading brings back ascending order. Guest comes first in both sortings, so
        // descending() is what tells them apart.
        clickHeader(table, 1);
        QTRY_COMPARE(cellText(table, 0, 1), QStringLiteral("Guest"));
        QVERIFY(!page.localList()->descending());

        auto* search = find<QLineEdit>(page.localList(), QStringLiteral("searchField"));
        // The letters stand in the middle of "Player One", so the search is not tied to the start
        // of a name.
        typeText(search, QStringLiteral("ay"));
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(cellText(table, 0, 1), QStringLiteral("Player One"));

        // The toggle's own action (assistive technology's) switches the tab as a click does.
        auto* toggle = find<QCheckBox>(&page, QStringLiteral("tabToggle"));
        QVERIFY(toggleAccessibly(toggle));
        QVERIFY(!page.showsLocal());
        QCOMPARE(find<QLabel>(&page, QStringLiteral("tabCaption"))->text(), QStringLiteral("Online Users"));
        // Compared as an optional, so a preference that was never written would not pass for
        // false: the switch must have stored its choice.
        QCOMPARE(t.ctx().prefs().get(pref::localUser), std::optional<bool>(false));
        QVERIFY(toggleAccessibly(toggle));
        QVERIFY(page.showsLocal());
        QVERIFY(toggle->isChecked());
        QCOMPARE(t.ctx().prefs().get(pref::localUser), std::optional<bool>(true));

        click(toggle);
        QVERIFY(!page.showsLocal());
        QVERIFY(!toggle->isChecked());
        QVERIFY(!find<QToolButton>(&page, QStringLiteral("addButton"))->isVisible());
        QCOMPARE(find<QLabel>(&page, QStringLiteral("tabCaption"))->text(), QStringLiteral("Online Users"));
    }
    // The last click left the online tab chosen. The choice has to outlive the restart, after
    // which a page built from the new context must open on that tab.
    t.ctx().prefs().flush();
    t.restart();
    CustomersPage again(t.ctx());
    QVERIFY(!again.showsLocal());
}

// A read of the list that fails for a fault of the database says so in the message bar and keeps
// the rows shown; once the fault is mended the list follows the database again.
void TestCatalogueGui::customerListKeepsItsRowsWhenReadingFails()
{
    TestContext t;
    LocalDatabase& db = t.ctx().db();
    // Works on the same database object as the page, so the page's list follows what is added
    // through it.
    CustomerOperations customers(db, t.ctx().clock());
    QVERIFY(customers.add(QStringLiteral("Player One")).ok());
    CustomersPage page(t.ctx());
    page.resize(1280, 800);
    page.show();
    QTableWidget* table = page.localList()->list()->table();
    QTRY_COMPARE(table->rowCount(), 2);

    QSignalSpy told(&db, &LocalDatabase::queryFailed);
    // The list reads the column owning, so renaming it makes the next read fail while the
    // customers themselves stay in place.
    QVERIFY(db.connection()->run(QStringLiteral("ALTER TABLE user RENAME COLUMN owning TO owed")));
    // This write succeeds, as it does not touch the renamed column. It names the user table as
    // changed, which sets off the list's next read and so the failure.
    QVERIFY(db.write(QStringLiteral("user"), QStringLiteral("UPDATE user SET play_time = 1")));
    QTRY_VERIFY(!told.isEmpty());
    // The message must name the missing column, which shows that the failure is the one made here
    // and not some other.
    QVERIFY(told.first().first().toString().contains(QStringLiteral("owning")));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Player One"));
    QVERIFY(table->isVisible());

    QVERIFY(db.connection()->run(QStringLiteral("ALTER TABLE user RENAME COLUMN owed TO owning")));
    // With the column back, adding a customer makes the list read again. Three rows prove that the
    // earlier failure did not cut it off from the database.
    QVERIFY(customers.add(QStringLiteral("Player Two")).ok());
    QTRY_COMPARE(table->rowCount(), 3);
    QCOMPARE(cellText(table, 2, 1), QStringLiteral("Player Two"));
}

// Years of customers are listed a page at a time: scrolling down reads the next pages, numbered on.
void TestCatalogueGui::customerListReadsOnAsItScrolls()
{
    TestContext t;
    LocalDatabase& db = t.ctx().db();
    // The customers are added in a single transaction, which stops at the first failure and hands
    // its error on. Numbers are padded to three digits, 7 becoming "Player 007", so that order by
    // name is also order by number.
    QVERIFY(db.transaction([&]() -> Status {
        for (int i = 0; i < 450; ++i)
            if (const auto added = addCustomer(db, QStringLiteral("Player %1").arg(i, 3, 10, QLatin1Char('0')), t.clock().now()); !added)
                return Status::failure(added.error());
        return Status();
    }));
    CustomersPage page(t.ctx());
    page.resize(1280, 800);
    page.show();
    QTableWidget* table = page.localList()->list()->table();
    QTRY_COMPARE(table->rowCount(), ListFeed::kPageRows);
    // With Guest there are 451 rows. The figures fit pages of 200: 200 at first, 400 after one
    // scroll, then the last 51. Changing ListFeed::kPageRows calls for changing them too.
    for (int shown : {400, 451}) {
        table->scrollToBottom();
        QTRY_COMPARE(table->rowCount(), shown);
    }
    // Row indexes start at 0 and shown numbers at 1, so index 450 shows 451. Guest takes index 0
    // and Player 000 index 1, which puts Player 449 at index 450.
    QCOMPARE(cellText(table, 450, 0), QStringLiteral("451"));
    QCOMPARE(cellText(table, 450, 1), QStringLiteral("Player 449")); // after Guest
    // Rows read later get their buttons as well, named with the index in the whole list and not
    // within their page.
    QVERIFY(find<QToolButton>(table, QStringLiteral("deleteButton_450")));
}

void TestCatalogueGui::pagesOpenFromTheSidePanel()
{
    TestContext t;
    AppHarness app(t);
    QTRY_COMPARE(stackOf(app.ctx()), QStringList{QString(route::home)});
    selectEntry(app.ctx(), nav::consoles);
    QTRY_VERIFY(qobject_cast<ConsolesPage*>(app.navigator().currentPage()));
    selectEntry(app.ctx(), nav::users);
    QTRY_VERIFY(qobject_cast<CustomersPage*>(app.navigator().currentPage()));
    // The consoles page opened before is no longer on the stack: choosing another entry in the
    // side panel replaces it above home instead of piling up.
    QCOMPARE(stackOf(app.ctx()), (QStringList{QString(route::home), QString(route::users)}));
    // No admin PIN yet: the admin settings page opens without the gate.
    selectEntry(app.ctx(), nav::adminSettings);
    QTRY_VERIFY(qobject_cast<AdminSettingsPage*>(app.navigator().currentPage()));
}

// Stores one name full of markup as an attendant, a customer, a console and a console type, then
// goes through pages and dialogs and expects markupLabels to find nothing.
void TestCatalogueGui::namesShowAsWrittenNotAsMarkup()
{
    TestContext t;
    AppContext& c = t.ctx();
    // Names will come from the cloud too: markup in them must show as typed, never as formatting or a link.
    const QString name = QStringLiteral("<b>Ama</b> &amp; <a href=\"http://x\">Co</a>");
    QVERIFY(AttendantOperations(c.db(), c.prefs(), c.encrypted(), c.clock()).add(name, QStringLiteral("pw")).ok());
    QVERIFY(CustomerOperations(c.db(), c.clock()).add(name).ok());
    QVERIFY(ConsoleOperations(c.db(), c.clock()).add(name, {}).ok());
    const QString pin = encodePassword(kPin);
    // The encoded PIN is handed over directly and never put in the preferences. The admin settings
    // page visited below therefore opens without its gate.
    QVERIFY(ConsoleTypeOperations(c.db(), c.prefs(), c.clock()).addType(Credentials(pin, std::nullopt), kPin, name).ok());

    {
        AppHarness app(t);
        for (const int entry : {nav::users, nav::consoles, nav::settings, nav::booked, nav::adminSettings}) {
            selectEntry(app.ctx(), entry);
            // The page change is animated, so the transition must end before currentPage() is
            // examined.
            waitForTransitions(app.navigator());
            QTRY_COMPARE(stackOf(app.ctx()).last(), QString(navEntry(entry)->route));
            QCOMPARE(markupLabels(app.navigator().currentPage()), QStringList());
        }
    }

    auto host = hostWindow();
    TimerData attendant;
    attendant.id = 1;
    attendant.name = name;
    // The dialogs are built together but opened and deleted one at a time. The host is their
    // parent, so if a check fails and the function returns, it destroys those that remain.
    const QList<QDialog*> titledWithTheName = {
        new ChangeCustomerDialog(c, 1, name, host.get()),
        new DeleteCustomerDialog(c, 1, name, host.get()),
        new ChangeAttendantDialog(c, 1, name, host.get()),
        new SwitchAttendantLoginDialog(c, attendant, host.get()),
        new ChangeConsoleNameDialog(c, 1, name, host.get()),
    };
    for (QDialog* dialog : titledWithTheName) {
        dialog->open();
        // text() returns the label's source, so this proves that the name got there with its tags
        // intact. The next check proves that the label shows that source as plain text. Neither is
        // enough without the other.
        QVERIFY(find<QLabel>(dialog, QStringLiteral("dialogTitle"))->text().contains(name));
        QCOMPARE(markupLabels(dialog), QStringList());
        delete dialog;
    }
    const QList<QDialog*> lists = {new AttendantListDialog(c, host.get()), new ConsoleTypeListDialog(c, nullptr, host.get()),
                                   new DeletedRecordsDialog(c, host.get()), new ForceFreeConsoleDialog(c, host.get())};
    for (QDialog* dialog : lists) {
        dialog->open();
        QTest::qWait(50); // rows and empty texts come with the first result
        QCOMPARE(markupLabels(dialog), QStringList());
        delete dialog;
    }
}

// Creates the QApplication that the widgets need and runs the private slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestCatalogueGui)
#include "tst_catalogue_gui.moc"
