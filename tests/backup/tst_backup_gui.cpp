// The backups in Admin Settings, driven through the real widgets, headless.

#include "BackupTestData.h"
#include "BuildSettings.h"
#include "admin/AdminSettingsPage.h"
#include "admin/BackupsPanel.h"
#include "admin/RestoreBackupDialog.h"
#include "admin/SettingRow.h"
#include "backup/BackupService.h"
#include "db/LocalDatabase.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "support/GuiHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/TestContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

// Each test builds its own page over its own context and works it by clicks and typing, then
// checks both sides: what labels, table and toasts show, and what the service or the database file
// holds. The work runs in the background, so its results are waited for with the QTRY macros.
class TestBackupGui : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after one that stopped at a failed check.
    void cleanup();
    void backupDbRunsOnTheWorker();
    void backupsAreListedAndRestoredBehindThePin();
    void settingsAndSecondFolder();
};

namespace {

// Members are destroyed from the last to the first, so the page goes before the context it was
// built on. The two raw pointers own nothing: the dialogs belong to the context's options, the
// panel to the page.
struct Shown {
    std::unique_ptr<TestContext> t;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<AdminSettingsPage> page;
    BackupsPanel* panel = nullptr;
};

// Starts the clock at 16 December 2026, 14:03:07. With no PIN given the preference is left
// untouched; a given one is stored encoded, before the page is built.
Shown showPage(const QString& adminPin = {})
{
    Shown s;
    s.t = std::make_unique<TestContext>(at(2026, 12, 16, 14, 3, 7), [&s](Assembly::Options& options) {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // Taken before the move, which leaves the unique_ptr empty.
        s.dialogs = dialogs.get();
        options.dialogs = std::move(dialogs);
    });
    if (!adminPin.isEmpty())
        s.t->ctx().prefs().set(pref::adminPin, encodePassword(adminPin));
    s.page = std::make_unique<AdminSettingsPage>(s.t->ctx());
    s.page->followBackups(s.t->app().backups());
    s.page->resize(1280, 900);
    s.page->show();
    if (!QTest::qWaitForWindowExposed(s.page.get()))
        qWarning("The page was not exposed");
    s.panel = find<BackupsPanel>(s.page.get(), QStringLiteral("backupsPanel"));
    return s;
}

// Turns the service's callback into a plain return value. qWaitFor keeps the event loop turning
// meanwhile, so the answer can be delivered; after 60 seconds without one a failure is returned.
Result<BackupRecord> backUp(BackupService& service)
{
    std::optional<Result<BackupRecord>> answer;
    QObject context;
    service.backUp(BackupKind::Scheduled, &context, [&](const Result<BackupRecord>& r) { answer = r; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60'000))
        return Result<BackupRecord>::failure(QStringLiteral("no answer"));
    return *answer;
}

} // namespace

void TestBackupGui::cleanup()
{
    // A test that stops midway can leave its dialog open, and it would still be among the
    // top-level widgets in the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            delete w;
}

// "Backup DB" hands the copy to the backup worker and returns: the toast and the file follow.
void TestBackupGui::backupDbRunsOnTheWorker()
{
    Shown s = showPage();
    QVERIFY(addPlaysAndSales(s.t->ctx().db().path(), 50, 1'790'000'000));
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    // The row is picked by its position, so adding or moving a row above it makes this click
    // another button.
    click(s.page->rows().at(6)->button());
    // Looked at straight after the click: the copy must still count as running when the click has
    // returned.
    QVERIFY(s.page->backupRunning());
    QTRY_VERIFY_WITH_TIMEOUT(
        toastTexts(s.page.get()).contains(QStringLiteral("Database Backup was Successful")), 60'000);
    QVERIFY(!s.page->backupRunning());
    // The file's name carries the build's version, so it is put together here from the same
    // constant.
    const QString file = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/PELK_DB_Backp/db_") + QString::fromLatin1(build::kVersion) + QStringLiteral(".sqlite");
    QCOMPARE(rowsIn(file, "record"), 50);
    // Only the copy: the manual backup keeps no check record beside it.
    QCOMPARE(
        QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).filter(QStringLiteral(".json")), QStringList());
}

void TestBackupGui::backupsAreListedAndRestoredBehindThePin()
{
    Shown s = showPage(QStringLiteral("4321"));
    BackupService& service = s.t->app().backups();
    const QString live = s.t->ctx().db().path();
    // Plays are placed relative to the test's clock: 86400 seconds back is the day before.
    const qint64 now = s.t->clock().now().secondsSinceEpoch();
    auto* table = find<QTableWidget>(s.panel, QStringLiteral("backupsTable"));
    auto* last = find<QLabel>(s.panel, QStringLiteral("lastVerifiedLabel"));
    QTRY_COMPARE(last->text(), QStringLiteral("Last verified backup: none yet"));
    QVERIFY(addPlaysAndSales(live, 30, now - 86400, 1));
    const auto made = backUp(service);
    QVERIFY(made);
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("30"));
    QCOMPARE(cellText(table, 0, 4), QStringLiteral("Verified"));
    // The clock has not moved since the page was built, so 14:03:07 shows as 02:03 PM.
    QCOMPARE(last->text(), QStringLiteral("Last verified backup: 16 Dec, 2026  02:03 PM"));

    // Two plays start after the backup and are running: restoring says they will be lost.
    QVERIFY(addPlaysAndSales(live, 2, now + 60, 2));
    // Takes the clock to 14:13:07, past the two new plays and past the time of the first backup.
    s.t->clock().advance(std::chrono::minutes(10));
    auto* restore = find<QPushButton>(s.panel, QStringLiteral("restoreButton"));
    // With no row chosen there is nothing to restore, so the button waits for a selection.
    QVERIFY(!restore->isEnabled());
    clickCell(table, 0, 0);
    QVERIFY(restore->isEnabled());
    click(restore);
    RestoreBackupDialog* dialog = nullptr;
    // The assignment is repeated on each try until the dialog is there, which also leaves the
    // pointer set for the lines below.
    QTRY_VERIFY((dialog = visibleWindow<RestoreBackupDialog>()));
    auto* pin = find<QLineEdit>(dialog, QStringLiteral("restorePinField"));
    typeText(pin, QStringLiteral("1234"));
    click(find<QPushButton>(dialog, QStringLiteral("confirmRestoreButton")));
    QTRY_VERIFY(toastTexts(s.page.get()).contains(QStringLiteral("Wrong Admin Pin")));
    // A wrong PIN ends the attempt before the question is put.
    QVERIFY(s.dialogs->questions.isEmpty());

    // The right PIN, then "no" to the question: nothing is restored.
    pin->clear();
    // Spaces around the PIN do not count against it.
    typeText(pin, QStringLiteral(" 4321 "));
    s.dialogs->confirmations = {false};
    click(find<QPushButton>(dialog, QStringLiteral("confirmRestoreButton")));
    QTRY_COMPARE_WITH_TIMEOUT(s.dialogs->questions.size(), 1, 60'000);
    const QString question = s.dialogs->questions.first();
    QVERIFY2(question.contains(QStringLiteral("before 2 of the plays running now started")), qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("loses 2 plays and 2 sales (GH₵ 22.0)")));
    // After a "no" the same dialog can be used again, once its button is back.
    QTRY_VERIFY(find<QPushButton>(dialog, QStringLiteral("confirmRestoreButton"))->isEnabled());
    // The 30 plays backed up and the 2 added later are still there.
    QCOMPARE(rowsIn(live, "record"), 32);

    // Asked again and answered yes: the database is the backup's, and the one before is kept.
    s.dialogs->confirmations = {true};
    // Set up before the click, so that a signal sent early is counted too.
    QSignalSpy changed(&service, &BackupService::backupsChanged);
    click(find<QPushButton>(dialog, QStringLiteral("confirmRestoreButton")));
    QTRY_COMPARE_WITH_TIMEOUT(rowsIn(live, "record"), qint64(30), 60'000);
    QTRY_VERIFY(!changed.isEmpty());
    // The second row is the copy of the 32 plays from before the restore; being newer, it stands
    // above the first backup.
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, 60'000);
    QVERIFY(cellText(table, 0, 0).endsWith(QStringLiteral("(before a restore)")));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("32"));

    // A backup damaged afterwards is marked at the next listing and cannot be chosen.
    QFile file(made->file);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Eight bytes in the middle are overwritten and the size stays the same, so the damage shows
    // only in the contents.
    QVERIFY(file.seek(file.size() / 2));
    file.write(QByteArray(8, '\x01'));
    file.close();
    s.panel->refresh();
    // The damaged backup is now in row 1, below the copy made before the restore.
    QTRY_VERIFY_WITH_TIMEOUT(cellText(table, 1, 4).startsWith(QStringLiteral("Not verified: ")), 60'000);
    clickCell(table, 1, 0);
    QVERIFY(!restore->isEnabled());
}

void TestBackupGui::settingsAndSecondFolder()
{
    Shown s = showPage();
    BackupService& service = s.t->app().backups();
    auto* daily = find<QSpinBox>(s.panel, QStringLiteral("dailyCountField"));
    QCOMPARE(daily->value(), 7);
    QCOMPARE(find<QSpinBox>(s.panel, QStringLiteral("weeklyCountField"))->value(), 4);
    QCOMPARE(find<QSpinBox>(s.panel, QStringLiteral("monthlyCountField"))->value(), 12);
    // A changed value reaches the service at once, with no save step; the weekly count, left
    // alone, keeps its 4.
    daily->setValue(3);
    find<QSpinBox>(s.panel, QStringLiteral("monthlyCountField"))->setValue(6);
    QCOMPARE(service.limits().daily, 3);
    QCOMPARE(service.limits().weekly, 4);
    QCOMPARE(service.limits().monthly, 6);

    auto* second = find<QLabel>(s.panel, QStringLiteral("secondFolderLabel"));
    QCOMPARE(second->text(), QStringLiteral("Second folder: none"));
    const QString stick = s.t->dir() + QStringLiteral("/stick");
    QVERIFY(QDir().mkpath(stick));
    // One answer for each click, in order: no folder the first time, the stick's folder the
    // second.
    s.dialogs->answers = {std::nullopt, stick};
    click(find<QPushButton>(s.panel, QStringLiteral("chooseSecondFolderButton"))); // cancelled
    QCOMPARE(service.secondFolder(), QString());
    click(find<QPushButton>(s.panel, QStringLiteral("chooseSecondFolderButton")));
    QCOMPARE(service.secondFolder(), stick);
    QCOMPARE(second->text(), QStringLiteral("Second folder: ") + stick);
    click(find<QPushButton>(s.panel, QStringLiteral("backUpNowButton")));
    QTRY_VERIFY_WITH_TIMEOUT(
        toastTexts(s.page.get()).contains(QStringLiteral("The backup was made and verified")), 60'000);
    // Exactly one copy has reached the second folder.
    QCOMPARE(QDir(stick).entryList({QStringLiteral("db-*.sqlite")}, QDir::Files).size(), 1);
    click(find<QPushButton>(s.panel, QStringLiteral("clearSecondFolderButton")));
    QCOMPARE(service.secondFolder(), QString());
    QCOMPARE(second->text(), QStringLiteral("Second folder: none"));
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestBackupGui)
#include "tst_backup_gui.moc"
