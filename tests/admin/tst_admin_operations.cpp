// The admin PIN rules and the database backup, without any window.

#include "admin/AdminPinOperations.h"
#include "admin/DatabaseBackup.h"
#include "db/LocalDatabase.h"
#include "prefs/Credentials.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "support/TestContext.h"

#include <QtTest>

#include <sqlite3.h>

using namespace velmo;

// Checks the admin PIN rules and the database backup by calling their operations directly and
// reading the results back from preferences or from the copied file. The PIN test is table-driven:
// QtTest runs it once per data row, each time with a fresh context. The backup tests pass their
// own documents path inside the context's directory, so they do not depend on the user's standard
// folders. Copies are opened with plain SQLite, independently of the application's database class.
class TestAdminOperations : public QObject {
    Q_OBJECT

private slots:
    void adminPin_data();
    void adminPin();
    void backupReplacesTheCopyOfTheSameVersion();
    void backupFailsWithoutADocumentsFolder();
};

void TestAdminOperations::adminPin_data()
{
    QTest::addColumn<QString>("stored"); // empty: no PIN yet ("[]" is the empty PIN)
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("newPin");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("accepted"); // the PIN that passes afterwards
    // The stored PIN is trimmed: " 1234 " is saved as 1234, and a blank confirmation does not
    // matter for a first PIN.
    QTest::newRow("set, no confirmation") << "" << "" << " 1234 " << "" << "Admin Pin is Set" << "1234";
    QTest::newRow("set, empty") << "" << "" << "" << "" << "Admin Pin is empty" << "";
    // Emptiness is judged before trimming. Three blanks pass that test and then shrink to the
    // empty PIN, which counts as set; the unmatched "x" is ignored because there was no earlier
    // PIN.
    QTest::newRow("set, blanks store the empty PIN") << "" << "" << "   " << "x" << "Admin Pin is Set" << "";
    // Previous, new and confirmation are all compared trimmed, so " 99" confirms "99".
    QTest::newRow("change") << "1234" << " 1234 " << "99" << " 99" << "New Password is Set" << "99";
    QTest::newRow("change, wrong previous") << "1234" << "12" << "99" << "99" << "Wrong Admin Pin" << "1234";
    QTest::newRow("change, mismatch") << "1234" << "1234" << "99" << "98" << "Password does not match" << "1234";
    // Unlike a first PIN, a change may be to nothing, after which the empty PIN passes.
    QTest::newRow("change to empty") << "1234" << "1234" << "" << "" << "New Password is Set" << "";
}

void TestAdminOperations::adminPin()
{
    QFETCH(QString, stored);
    QFETCH(QString, previous);
    QFETCH(QString, newPin);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, accepted);
    test::TestContext t;
    Preferences& prefs = t.ctx().prefs();
    if (!stored.isEmpty())
        prefs.set(pref::adminPin, encodePassword(stored));
    // Read before apply runs, as a dialog would do on opening. An absent value means a first PIN
    // is being set; a present one means a change.
    const std::optional<QString> atOpen = prefs.get(pref::adminPin);

    const Outcome outcome = AdminPinOperations(prefs).apply(atOpen, previous, newPin, confirmation);
    QCOMPARE(outcome.message, message);
    QCOMPARE(outcome.closeDialog, outcome.ok());
    // Two rows expect an empty accepted PIN, so the message tells them apart: here nothing was
    // stored and even the empty PIN is refused, while the row with blanks goes on to the checks
    // below.
    if (accepted.isEmpty() && message == QLatin1String("Admin Pin is empty")) {
        QVERIFY(!prefs.get(pref::adminPin)); // still not set: nothing passes
        QVERIFY(!Credentials::read(prefs).acceptsAdmin(QString()));
        return;
    }
    QVERIFY(Credentials::read(prefs).acceptsAdmin(accepted));
    // One extra character must fail, so 99 passes but 990 does not; this rules out a prefix match.
    QVERIFY(!Credentials::read(prefs).acceptsAdmin(accepted + QStringLiteral("0")));
}

namespace {

// Returns -1 when the file cannot be opened or the query fails, which can never equal an expected
// count.
qint64 countRows(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    // Read-only mode without the create flag keeps SQLite from making an empty database where the
    // backup is absent.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // A table name cannot be a bound parameter, so it is joined into the text; callers pass fixed
    // names.
    const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // Finalizing a null statement is harmless, and the handle is closed even after a failed open
    // because SQLite may still have allocated it.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

} // namespace

void TestAdminOperations::backupReplacesTheCopyOfTheSameVersion()
{
    test::TestContext t;
    LocalDatabase& db = t.ctx().db();
    const QString documents = t.dir() + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(documents));
    const QString folder = backup::folder(documents);
    const QString target = backup::targetFile(documents, QStringLiteral("1.0.0"));
    QCOMPARE(target, QDir::toNativeSeparators(documents + QStringLiteral("/PELK_DB_Backp/db_1.0.0.sqlite")));
    // Nothing exists yet, so the folder found later was made by the backup itself.
    QVERIFY(!QFileInfo::exists(folder));

    QVERIFY(db.connection()->run(QStringLiteral("INSERT INTO console (name, added_date, status, console_type) "
                                                "VALUES ('Station 1', 0, 'Free', 'Default')")));
    const Outcome first = backup::run(db, documents, QStringLiteral("1.0.0"));
    QCOMPARE(first.message, QStringLiteral("Database Backup was Successful"));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(countRows(target, "console"), 1);

    // Rows written just before the second backup are in it; the first copy is replaced, not kept.
    QVERIFY(db.connection()->run(QStringLiteral("INSERT INTO console (name, added_date, status, console_type) "
                                                "VALUES ('Station 2', 0, 'Free', 'Default')")));
    // The version is unchanged, so the target path is too: the count goes from 1 to 2 in the same
    // file.
    QVERIFY(backup::run(db, documents, QStringLiteral("1.0.0")).ok());
    QCOMPARE(countRows(target, "console"), 2);
    QCOMPARE(countRows(target, "user"), 1); // the seed customer
    // One backup per version, and no half-written copy left beside it.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("db_*")}, QDir::Files),
             QStringList{QStringLiteral("db_1.0.0.sqlite")});
}

// The backup creates its own subfolder but not the documents folder above it; a wrong path has to
// fail and leave nothing behind on disk.
void TestAdminOperations::backupFailsWithoutADocumentsFolder()
{
    test::TestContext t;
    const Outcome outcome = backup::run(t.ctx().db(), t.dir() + QStringLiteral("/missing"), QStringLiteral("1.0.0"));
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.message, QStringLiteral("Database Backup was Not Successful"));
    QVERIFY(!QFileInfo::exists(t.dir() + QStringLiteral("/missing")));
}

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestAdminOperations)
#include "tst_admin_operations.moc"
