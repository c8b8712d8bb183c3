// The shifts on screen: a log-in opens a shift with its float, "Close Shift" counts the drawer and
// shows the difference, and the list of shifts opens each report.

#include "books/BooksWriter.h"
#include "books/screens/ShiftDialog.h"
#include "books/screens/ShiftReportView.h"
#include "books/screens/ShiftsDialog.h"
#include "catalogue/AttendantDialogs.h"
#include "catalogue/AttendantListDialog.h"
#include "catalogue/AttendantOperations.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "widgets/ListFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;
using namespace std::chrono_literals;

// Drives the shift screens through real widgets in one test: each stage uses the state left by the
// one before, so the order of the steps is part of the test. Figures go in through `BooksWriter`
// and are read back from the dialogs as text.
class TestBooksGui : public QObject {
    Q_OBJECT
private slots:
    void shiftFromLogInToCountedClose();
};

void TestBooksGui::shiftFromLogInToCountedClose()
{
    // Declared before `host`, so it is destroyed after it: the widgets go while the context they
    // refer to still exists.
    TestContext t;
    AppContext& c = t.ctx();
    AttendantOperations attendants(c.db(), c.prefs(), c.encrypted(), c.clock());
    // The passwords matter later: the log-in below types "two", the one given here to Desk 2.
    QVERIFY(attendants.add(QStringLiteral("Desk 1"), QStringLiteral("one")).ok());
    QVERIFY(attendants.add(QStringLiteral("Desk 2"), QStringLiteral("two")).ok());

    auto host = std::make_unique<QWidget>();
    host->resize(1280, 800);
    host->show();
    // The window must be on screen before the clicks, and before `isVisible()` can mean anything
    // for the widgets in it.
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    auto* list = new AttendantListDialog(c, host.get());
    list->open();
    QTableWidget* table = list->list()->table();
    // Polled rather than compared once, so the rows may arrive after `open()` has returned.
    QTRY_COMPARE(table->rowCount(), 2);

    // No shift yet: closing one says how a shift opens.
    click(find<QToolButton>(list, QStringLiteral("closeShiftButton")));
    // Toasts are looked up on `host`, not on the list dialog that caused them.
    QTRY_VERIFY(
        toastTexts(host.get()).contains(QStringLiteral("No shift is open: a shift opens when a timer logs in")));

    // Desk 2 logs in with a float of 50 (the field takes only amounts).
    click(find<QCheckBox>(table, QStringLiteral("activeSwitch_1")));
    // Declared outside the check because `QTRY_VERIFY` repeats its expression: each try looks the
    // window up again, and the pointer found last stays usable below.
    SwitchAttendantLoginDialog* login = nullptr;
    QTRY_VERIFY((login = visibleWindow<SwitchAttendantLoginDialog>()));
    typeText(find<QLineEdit>(login, QStringLiteral("passwordField")), QStringLiteral("two"));
    auto* openingFloat = find<QLineEdit>(login, QStringLiteral("openingFloatField"));
    // The letter is typed between two digits: the field drops the "x" and keeps what surrounds it,
    // so "5x0" becomes "50".
    typeText(openingFloat, QStringLiteral("5x0"));
    QCOMPARE(openingFloat->text(), QStringLiteral("50"));
    click(find<QPushButton>(login, QStringLiteral("loginButton")));
    // Waiting here puts the charge and the payments after the log-in; recorded earlier, they would
    // come before the shift they are meant to belong to.
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("Successful logged as Desk 2")));

    // The shift takes 35.50 and a payment of 20, and gives credit of 5.
    t.clock().advance(30min);
    // No attendant is named in the charge, yet the report of Desk 2's shift must count it below.
    ChargeItemData charge;
    charge.chargedAt = c.clock().now();
    charge.recordId = 1;
    charge.console = QStringLiteral("PS 1");
    charge.portionSeconds = 3600;
    charge.amount = 35.5;
    QVERIFY(BooksWriter(c.db()).recordCharge(charge));
    // Amounts are positive for both kinds; the kind decides the direction. "Pay" adds its 20 to
    // the expected cash and "Borrow" takes its 5 away.
    BalanceChangeData paid;
    paid.changedAt = c.clock().now();
    paid.kind = QStringLiteral("Pay");
    paid.amount = 20;
    QVERIFY(BooksWriter(c.db()).recordBalanceChange(paid));
    // Copied from the payment, so it carries the same time and differs in kind and amount alone.
    BalanceChangeData lent = paid;
    lent.kind = QStringLiteral("Borrow");
    lent.amount = 5;
    QVERIFY(BooksWriter(c.db()).recordBalanceChange(lent));

    // "Close Shift": the report, then the count, 0.50 short, highlighted.
    click(find<QToolButton>(list, QStringLiteral("closeShiftButton")));
    ShiftDialog* shift = nullptr;
    QTRY_VERIFY((shift = visibleWindow<ShiftDialog>()));
    ShiftReportView* report = shift->report();
    // The report is read before anything is counted: the shift is still "Current", and the
    // expected cash is already worked out.
    QCOMPARE(report->value(QStringLiteral("Attendant")), QStringLiteral("Desk 2"));
    QCOMPARE(report->value(QStringLiteral("Status")), QStringLiteral("Current"));
    QCOMPARE(report->value(QStringLiteral("Takings")), QStringLiteral("GH₵ 35.50"));
    QCOMPARE(report->value(QStringLiteral("Expected Cash")), QStringLiteral("GH₵ 100.50")); // 50 + 35.50 + 20 - 5
    // One charge on one console makes a single row.
    QCOMPARE(report->byConsole()->rowCount(), 1);
    QCOMPARE(report->byConsole()->item(0, 0)->text(), QStringLiteral("PS 1"));
    // Pressed with the count still empty: the close is refused with a message, and the dialog
    // stays open for the count typed next.
    click(find<QPushButton>(shift, QStringLiteral("closeShiftButton")));
    QTRY_VERIFY(toastTexts(host.get()).contains(QStringLiteral("Enter the cash counted in the drawer")));
    typeText(find<QLineEdit>(shift, QStringLiteral("countedCashField")), QStringLiteral("100"));
    click(find<QPushButton>(shift, QStringLiteral("closeShiftButton")));
    // The same report widget changes from "Current" to "Closed" in place. Once the status has
    // turned, the figures below are compared without waiting.
    QTRY_COMPARE(report->value(QStringLiteral("Status")), QStringLiteral("Closed"));
    QCOMPARE(report->value(QStringLiteral("Counted Cash")), QStringLiteral("GH₵ 100.00"));
    // Counted less expected: 100.00 - 100.50 = -0.50, so a drawer that is short shows a negative
    // difference.
    QCOMPARE(report->value(QStringLiteral("Difference")), QStringLiteral("GH₵ -0.50"));
    QCOMPARE(report->differenceLabel()->property("role").toString(), QStringLiteral("warning"));
    // A closed shift offers no second count. The field still exists and is found, but is hidden.
    QVERIFY(!find<QLineEdit>(shift, QStringLiteral("countedCashField"))->isVisible());
    click(find<QPushButton>(shift, QStringLiteral("doneButton")));
    // The dialog must be gone before the report is opened again: `visibleWindow` could otherwise
    // find this old one and the later check would pass without a new dialog.
    QTRY_VERIFY(!visibleWindow<ShiftDialog>());

    // The list of shifts shows it closed, and opens its report again.
    click(find<QToolButton>(list, QStringLiteral("shiftsButton")));
    ShiftsDialog* shifts = nullptr;
    QTRY_VERIFY((shifts = visibleWindow<ShiftsDialog>()));
    QTableWidget* rows = shifts->list()->table();
    QTRY_COMPARE(rows->rowCount(), 1);
    // Column 4 holds the status and column 5 the counted cash: it shows 100.00, where the expected
    // cash would be 100.50.
    QCOMPARE(cellText(rows, 0, 4), QStringLiteral("Closed"));
    QCOMPARE(cellText(rows, 0, 5), QStringLiteral("GH₵ 100.00"));
    click(find<QToolButton>(rows, QStringLiteral("openShift_0")));
    QTRY_VERIFY((shift = visibleWindow<ShiftDialog>()));
    // The reopened report gives the same -0.50, so the count outlives the dialog in which it was
    // entered.
    QCOMPARE(shift->report()->value(QStringLiteral("Difference")), QStringLiteral("GH₵ -0.50"));
}

// The class with `Q_OBJECT` is declared in this .cpp file, so its moc output is included here for
// the test to link.
QTEST_MAIN(TestBooksGui)
#include "tst_books_gui.moc"
