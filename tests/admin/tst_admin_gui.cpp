// The owner's area driven through its real widgets, headless.

#include "BuildSettings.h"
#include "admin/AdminSettingsPage.h"
#include "admin/DeletedRecordsDialog.h"
#include "admin/OwedChargesDialog.h"
#include "admin/SetAdminPinDialog.h"
#include "admin/SettingRow.h"
#include "catalogue/ConsoleDialogs.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/OwedPortions.h"
#include "play/SalesLedger.h"
#include "support/Fixtures.h"
#include "prefs/Credentials.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "widgets/ListFrame.h"
#include "widgets/NamePicker.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QStandardPaths>

using namespace velmo;
using namespace velmo::test;

// Drives the owner's settings page as a user would: a test builds a context, shows the page over
// it, clicks a row's button, finds the dialog that opens and types or clicks inside it. Results
// are then read back from the dialog, from toast messages, from preferences or straight from the
// database of that same context. Since windows and lists may update only after events run, the
// checks that follow a click usually poll for a while instead of testing once. The program's entry
// point redirects the home folder first, because the backup test writes into the standard
// documents folder.
class TestAdminGui : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void rowsAreInOrder();
    void adminPinIsSetThenChanged();
    void deletedRecordsShowTheLatest25();
    void freeConsoleAndBackupRows();
    void owedChargesAreListedAndCharged();

private:
    std::unique_ptr<AdminSettingsPage> showPage(TestContext& t);
};

// QtTest calls this after each test function, including one that stopped early at a failed check.
// By then the test's local page and context are gone, so what remains to delete is a dialog still
// open as a top-level window. Without this, visibleWindow in the next test could find the old
// dialog.
void TestAdminGui::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            delete w;
}

// The page works on the context passed in, so callers declare the TestContext before the page;
// locals are destroyed in reverse order and the page goes first.
std::unique_ptr<AdminSettingsPage> TestAdminGui::showPage(TestContext& t)
{
    auto page = std::make_unique<AdminSettingsPage>(t.ctx());
    page->resize(1280, 800);
    page->show();
    // A timeout here only logs a warning and the test goes on, so a platform that never reports
    // exposure does not fail by itself.
    if (!QTest::qWaitForWindowExposed(page.get()))
        qWarning("The page was not exposed");
    return page;
}

// The two lists are parallel, one title and one button text per row. Their order matters beyond
// this test: the others open rows by position, 0 for the PIN, 3 for deleted records, 4 for freeing
// a console, 6 for the backup and 7 for owed charges.
void TestAdminGui::rowsAreInOrder()
{
    TestContext t;
    auto page = showPage(t);
    const QStringList titles = {QStringLiteral("Admin Pin"), QStringLiteral("Timer"), QStringLiteral("Add Console Type"),
                                QStringLiteral("View Deleted Record"), QStringLiteral("Free Console"),
                                QStringLiteral("Upload Console to Cloud"), QStringLiteral("Backup Database"),
                                QStringLiteral("Owed Charges")};
    const QStringList buttons = {QStringLiteral("Set Admin Pin"), QStringLiteral("Timer"), QStringLiteral("Console Type"),
                                 QStringLiteral("Deleted Record"), QStringLiteral("Free Console"), QStringLiteral("Upload"),
                                 QStringLiteral("Backup DB"), QStringLiteral("Owed Charges")};
    // Compared first because a failed QCOMPARE leaves the function, which keeps at(i) below from
    // running past the end of a shorter row list.
    QCOMPARE(page->rows().size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        SettingRow* row = page->rows().at(i);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("settingTitle"))->text(), titles.at(i));
        QCOMPARE(row->button()->text(), buttons.at(i));
        QVERIFY(row->button()->isEnabled());
    }
    // Dark theme by default: a picture behind the rows; the owner's own when the file exists.
    QVERIFY(page->backgroundPath().startsWith(QStringLiteral(":/images/bg_")));
    // An empty file is enough, since only the path is compared and no picture has to load.
    const QString own = t.dir() + QStringLiteral("/mine.png");
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    t.ctx().prefs().set(pref::backgroundImagePath, own);
    // A fresh page is built after each preference change, so these checks cover the path chosen
    // from the current preferences, not a live update of the page already shown.
    QCOMPARE(AdminSettingsPage(t.ctx()).backgroundPath(), own);
    // The owner's path is still stored at this point, so the empty result shows that switching
    // dark mode off wins over a chosen picture.
    t.ctx().prefs().set(pref::darkModeEnable, false);
    QVERIFY(AdminSettingsPage(t.ctx()).backgroundPath().isEmpty());
}

// Runs the dialog twice over one context. The first pass starts with no PIN and stores 1234; the
// second finds that PIN, turns into the change form and is refused because 99 and 98 differ.
void TestAdminGui::adminPinIsSetThenChanged()
{
    TestContext t;
    auto page = showPage(t);
    click(page->rows().at(0)->button());
    SetAdminPinDialog* dialog = nullptr;
    // The assignment sits inside the polled expression, so each retry looks for the window again
    // and the pointer is set once it appears.
    QTRY_VERIFY((dialog = visibleWindow<SetAdminPinDialog>()));
    auto* previous = find<QLineEdit>(dialog, QStringLiteral("previousField"));
    QCOMPARE(previous->placeholderText(), QStringLiteral("Password Not Set"));
    QVERIFY(!previous->isEnabled());
    auto* button = find<QPushButton>(dialog, QStringLiteral("pinButton"));
    QCOMPARE(button->text(), QStringLiteral("Set Admin Pin"));
    // Pressed with the new PIN still blank: the refusal appears as a toast on the page, while the
    // dialog stays open for another try.
    click(button);
    QTRY_VERIFY(toastTexts(page.get()).contains(QStringLiteral("Admin Pin is empty")));
    QVERIFY(dialog->isVisible());
    auto* newPin = find<QLineEdit>(dialog, QStringLiteral("newField"));
    QCOMPARE(newPin->echoMode(), QLineEdit::Password);
    click(find<QToolButton>(dialog, QStringLiteral("showNewButton")));
    QCOMPARE(newPin->echoMode(), QLineEdit::Normal);
    typeText(newPin, QStringLiteral("1234"));
    QTest::keyClick(newPin, Qt::Key_Return); // Enter does nothing here
    QVERIFY(dialog->isVisible());
    click(button);
    // The confirmation field was left blank, which is accepted when a first PIN is set. Once the
    // dialog has gone, the toast and the stored PIN must already be there, so both are checked
    // without polling.
    QTRY_VERIFY(!visibleWindow<SetAdminPinDialog>());
    QVERIFY(toastTexts(page.get()).contains(QStringLiteral("Admin Pin is Set")));
    QVERIFY(Credentials::read(t.ctx().prefs()).acceptsAdmin(QStringLiteral("1234")));

    click(page->rows().at(0)->button());
    QTRY_VERIFY((dialog = visibleWindow<SetAdminPinDialog>()));
    QCOMPARE(find<QPushButton>(dialog, QStringLiteral("pinButton"))->text(), QStringLiteral("Change Admin Pin"));
    // Fields are looked up again because this is a newly opened dialog; the pointers from the
    // first one must not be used any more.
    previous = find<QLineEdit>(dialog, QStringLiteral("previousField"));
    QCOMPARE(previous->placeholderText(), QStringLiteral("Previous Password"));
    typeText(previous, QStringLiteral("1234"));
    typeText(find<QLineEdit>(dialog, QStringLiteral("newField")), QStringLiteral("99"));
    typeText(find<QLineEdit>(dialog, QStringLiteral("confirmField")), QStringLiteral("98"));
    click(find<QPushButton>(dialog, QStringLiteral("pinButton")));
    QTRY_VERIFY(toastTexts(page.get()).contains(QStringLiteral("Password does not match")));
    // The refused change must leave the old PIN working.
    QVERIFY(Credentials::read(t.ctx().prefs()).acceptsAdmin(QStringLiteral("1234")));
}

void TestAdminGui::deletedRecordsShowTheLatest25()
{
    TestContext t;
    sql::Connection* db = t.ctx().db().connection();
    // Thirty records start one minute apart, from 1,800,000,000 for Player 0 to 1,800,001,740 for
    // Player 29. All but Player 7 are marked deleted, which leaves 29 candidates for a list of 25.
    // Only Player 29 has a uid, so it alone should carry the dot in column 2.
    for (int i = 0; i < 30; ++i)
        QVERIFY(db->run(QStringLiteral("INSERT INTO record (user, console, time_remaining, time_purchased, start_time, "
                                       "end_time, can_delete_record, timer, time_purchased_list, multiplayer, mic_support, "
                                       "time_paused, time_up, money_added, deleted, uid) VALUES (?, 'PS5', 0, 0, ?, ?, 0, "
                                       "'Desk 1', '[]', 0, 0, 0, 0, 0, ?, ?)"),
                        {QStringLiteral("Player %1").arg(i), qint64(1'800'000'000 + i * 60), qint64(1'800'000'000 + i * 60 + 30),
                         qint64(i == 7 ? 0 : 1), i == 29 ? QStringLiteral("uid-29") : QString()}));
    auto page = showPage(t);
    click(page->rows().at(3)->button());
    DeletedRecordsDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = visibleWindow<DeletedRecordsDialog>()));
    QTableWidget* table = dialog->list()->table();
    QTRY_COMPARE(table->rowCount(), DeletedRecordsDialog::kLimit);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("1"));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Player 29"));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("●"));
    QCOMPARE(cellText(table, 1, 2), QString());
    // Both durations were stored as 0. Expected texts are built with the application's own
    // formatter, so the checks pin which value and format each column uses rather than a fixed
    // string.
    QCOMPARE(cellText(table, 0, 4), formatDate(DateTime::fromSeconds(0), DateFormat::Clock24));
    QCOMPARE(cellText(table, 0, 5), formatDate(DateTime::fromSeconds(1'800'000'000 + 29 * 60), DateFormat::YearMonthDayShort));
    QCOMPARE(cellText(table, 0, 7), formatDate(DateTime::fromSeconds(1'800'000'000 + 29 * 60 + 30), DateFormat::HourMinuteZone));
    QCOMPARE(cellText(table, 0, 8), QStringLiteral("Desk 1"));
    // Counting down from 29 to 4 gives 26 players; leaving out 7 makes 25, so the last row, index
    // 24, is Player 4.
    QCOMPARE(cellText(table, 24, 1), QStringLiteral("Player 4")); // 7 is not deleted

    // The list follows the database: a record deleted now with the latest start comes first.
    QVERIFY(t.ctx().db().write(QStringLiteral("record"), QStringLiteral("UPDATE record SET deleted = 1, start_time = ? WHERE user = ?"),
                               {qint64(1'800'000'000 + 3600), QStringLiteral("Player 7")}));
    QTRY_COMPARE(cellText(table, 0, 1), QStringLiteral("Player 7"));
    QCOMPARE(table->rowCount(), DeletedRecordsDialog::kLimit);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Player 29"));
    QCOMPARE(cellText(table, 24, 1), QStringLiteral("Player 5"));
}

void TestAdminGui::freeConsoleAndBackupRows()
{
    TestContext t;
    auto page = showPage(t);
    click(page->rows().at(4)->button());
    ForceFreeConsoleDialog* free = nullptr;
    QTRY_VERIFY((free = visibleWindow<ForceFreeConsoleDialog>()));
    auto* picker = find<NamePicker>(free, QStringLiteral("consolePicker"));
    QTRY_VERIFY(picker->isEmptyShown()); // no busy console: "No Console"
    // Nothing can be picked from the empty list, so the button must answer with a message instead
    // of freeing anything.
    click(find<QPushButton>(free, QStringLiteral("freeButton")));
    QTRY_VERIFY(toastTexts(page.get()).contains(QStringLiteral("Console not selected")));
    click(find<QPushButton>(free, QStringLiteral("cancelButton")));

    QVERIFY(t.ctx().db().connection()->run(QStringLiteral(
        "INSERT INTO console (name, added_date, status, console_type) VALUES ('Station 1', 0, 'Busy', 'Default')")));
    click(page->rows().at(6)->button());
    QTRY_VERIFY(toastTexts(page.get()).contains(QStringLiteral("Database Backup was Successful")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Confirms that the documents folder lies under the temporary home set in main, so the backup
    // did not land in the real user's folder.
    QVERIFY(documents.startsWith(QFile::decodeName(qgetenv("HOME"))));
    QVERIFY(QFileInfo::exists(documents + QStringLiteral("/PELK_DB_Backp/db_") + QString::fromLatin1(build::kVersion)
                              + QStringLiteral(".sqlite")));
}

// The owed portions are listed oldest first; "Charge" is refused while the price cannot be read
// and charges the portion once, after which it leaves the list.
void TestAdminGui::owedChargesAreListedAndCharged()
{
    TestContext t;
    LocalDatabase& db = t.ctx().db();
    const DateTime now = t.ctx().clock().now();
    Prices broken;
    // A word instead of a number makes the price unreadable, which is what the first Charge click
    // has to run into.
    broken.noble = QStringLiteral("eleven");
    QVERIFY(addConsoleType(db, QStringLiteral("PS5"), now, broken));
    RecordCompanion play;
    play.user = QStringLiteral("Ama");
    play.console = QStringLiteral("PS5 A");
    // One hour of play, held as a time of day; column 5 of the list later shows it as 01:00.
    play.timeRemaining = play.timePurchased = DateTime::fromLocal(0, 0, 0, 1, 0);
    play.startTime = play.endTime = now;
    play.canDeleteRecord = play.multiplayer = play.micSupport = play.timePaused = play.deleted = play.bonus = false;
    play.timeUp = play.moneyAdded = true;
    play.timer = QStringLiteral("Desk 1");
    play.timePurchasedList = QString();
    // The id given by the insert links the owed portion to this stored play, and the last check
    // uses it to find the cost written back.
    const Result<qint64> id = db.insert(play);
    QVERIFY(id.ok());
    RecordData record;
    record.id = *id;
    record.user = QStringLiteral("Ama");
    record.console = QStringLiteral("PS5 A");
    OwedPortions owed(db, t.ctx().account(), t.ctx().clock());
    // Kept before the page opens, so the dialog has one portion to list. The reason text passed
    // here is what column 6 shows.
    QVERIFY(owed.keep(record, QStringLiteral("PS5"), play.timePurchased.value(), QStringLiteral("Invalid double")));

    auto page = showPage(t);
    click(page->rows().at(7)->button());
    OwedChargesDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = visibleWindow<OwedChargesDialog>()));
    QTableWidget* table = dialog->list()->table();
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("Ama"));
    QCOMPARE(cellText(table, 0, 3), QStringLiteral("PS5 A"));
    QCOMPARE(cellText(table, 0, 4), QStringLiteral("PS5"));
    QCOMPARE(cellText(table, 0, 5), QStringLiteral("01:00"));
    QCOMPARE(cellText(table, 0, 6), QStringLiteral("Invalid double"));
    auto* charge = qobject_cast<QPushButton*>(table->cellWidget(0, 7));
    QVERIFY(charge);
    QCOMPARE(charge->objectName(), QStringLiteral("chargeButton_0"));
    // With the price unreadable the charge must fail whole: an error toast, the row still listed
    // and no sale recorded.
    click(charge);
    QTRY_VERIFY(!visibleToasts().isEmpty());
    QCOMPARE(visibleToasts().constLast().kind, QStringLiteral("error"));
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(db.get<FinancialData>()->isEmpty());

    QVERIFY(db.connection()->run(QStringLiteral("UPDATE console_type SET noble = '11'")));
    // The same button is clicked again, so a refused charge has to leave the row and its widget in
    // place. The repaired price is read at this click, without reopening the dialog.
    click(charge);
    // Success has two visible parts, an empty table and a list frame that has moved away from
    // index 0.
    QTRY_VERIFY(dialog->list()->currentIndex() != 0 && table->rowCount() == 0);
    const auto sales = db.get<FinancialData>();
    // One hour at 11 gives 11.0, recorded once as a sale and also written as the time cost of the
    // play.
    QCOMPARE(sales->size(), 1);
    QCOMPARE(sales->first().money, QStringLiteral("11.0"));
    QCOMPARE(db.getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {*id}))->timeCost, 11.0);
}

int main(int argc, char** argv)
{
    // A throw-away home before anything reads a standard folder.
    QTemporaryDir home;
    // Set before QApplication exists, so later lookups see these values. With an empty config
    // folder, Qt falls back to Documents under HOME, which is created below because a backup fails
    // when that folder is absent. The directory object is declared first, so it is removed last.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    QApplication app(argc, argv);
    TestAdminGui test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_gui.moc"

