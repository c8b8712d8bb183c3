// The desk's automatic backups without any window: the copy and its check, rotation, the schedule
// on a set clock, restore, and what faults and deaths part-way leave behind.

#include "BackupTestData.h"
#include "backup/BackupCatalogue.h"
#include "backup/BackupRotation.h"
#include "backup/BackupSchedule.h"
#include "backup/BackupService.h"
#include "backup/DatabaseRestore.h"
#include "backup/OnlineBackup.h"
#include "db/FaultHooks.h"
#include "db/LocalDatabase.h"
#include "db/Schema.h"
#include "prefs/Preferences.h"
#include "support/TestContext.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmo;
using test::addPlaysAndSales;
using test::rowsIn;

// Drives the backup code end to end against a temporary database and a clock the test sets. The
// file-level helpers turn the service's callback answers into plain return values by running the
// event loop until the answer comes, so the tests read top to bottom. Rotation, schedule and
// warning rules are checked as pure functions from tables of rows. The other tests compare row
// counts, digests and folder contents on disk before and after a fault, a killed process or a
// restore. Tests that make several backups move the clock forward between them.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void copyIsCheckedPrivateAndOfOneMoment();
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it added.
    void rotation_data();
    void rotation();
    void schedule_data();
    void schedule();
    void staleWarning_data();
    void staleWarning();
    void scheduleFollowsTheClock();
    void faults_data();
    void faults();
    void secondFolder();
    void damagedBackupIsMarkedAtListing();
    void deathDuringBackupLeavesNoBackup();
    void deathDuringRestoreKeepsTheOldDatabase();
    void restoreDrill();
    void olderSchemaIsBackedUpBeforeUpgradeAndRestored();
};

namespace {

QString folderOf(test::TestContext& t)
{
    return BackupCatalogue::folderFor(t.paths().dataDir);
}

// Makes a backup through the service and waits for its answer.
Result<BackupRecord> backUp(BackupService& service, BackupKind kind = BackupKind::Scheduled)
{
    // Stays empty until the callback runs, so a backup that failed still counts as an answer and
    // is told apart from one that has not come.
    std::optional<Result<BackupRecord>> answer;
    QObject context;
    service.backUp(kind, &context, [&](const Result<BackupRecord>& r) { answer = r; });
    // qWaitFor runs the event loop while it waits, which lets an answer posted to this thread be
    // delivered. A blocking wait here would hold such an answer up until the timeout.
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60'000))
        return Result<BackupRecord>::failure(QStringLiteral("no answer"));
    return *answer;
}

// Asks the service for its list and waits as backUp does. When no answer comes within the minute
// the result is an empty list, so the tests that expect backups check the size first.
QList<BackupRecord> listed(BackupService& service)
{
    std::optional<QList<BackupRecord>> answer;
    QObject context;
    service.list(&context, [&](const QList<BackupRecord>& r) { answer = r; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 60'000);
    return answer.value_or(QList<BackupRecord>());
}

// Restores through the service and waits for the outcome. A timeout becomes a failure reading "no
// answer", which the callers print or compare with the message they expect.
Status restored(BackupService& service, const BackupRecord& backup)
{
    std::optional<Status> answer;
    QObject context;
    service.restore(backup, &context, [&](const Status& s) { answer = s; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60'000))
        return Status::failure(QStringLiteral("no answer"));
    return *answer;
}

// Gives the problem found in the file as text. The tests take an empty text to mean a sound
// database.
QString quickCheck(const QString& file)
{
    return LocalDatabase::integrityProblem(file);
}

// The names come sorted, so a backup's .json record stands before its .sqlite file in the expected
// lists. Hidden files are not included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Runs the drill program, which dies by SIGKILL after `steps` copy steps.
bool runDrill(const QStringList& args)
{
    QProcess drill;
    // The path of the drill program comes from the environment, so the variable must be set for
    // the two tests about deaths part-way. If the program cannot start, the wait below fails and
    // the result is false.
    drill.start(qEnvironmentVariable("VELMO_BACKUP_DRILL"), args);
    if (!drill.waitForFinished(60'000))
        return false;
    // QProcess reports death by a signal as CrashExit. A drill that ends by itself gives false
    // whatever its exit code, so true means that the kill really struck.
    return drill.exitStatus() == QProcess::CrashExit;
}

// Makes a folder read-only for this account, or writable again: its permissions, and for root
// (whom permissions do not stop) the file system's immutable flag.
bool setReadOnly(const QString& folder, bool readOnly)
{
    const auto owner = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    // An immutable folder's permissions cannot be changed: they are set while it is not.
    if (readOnly && !QFile::setPermissions(folder, owner))
        return false;
    // The flag needs a descriptor of the folder itself, hence O_DIRECTORY. Any failure here
    // returns false, and the test can then skip on file systems that do not support the flag.
    if (geteuid() == 0) {
        const int fd = ::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The flags were read first so that only the immutable bit changes and the folder's others
        // are written back as they were.
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        if (!ok)
            return false;
    }
    // For making the folder writable the order is reversed: the flag is cleared above, and only
    // then can the write permission be given back.
    return readOnly || QFile::setPermissions(folder, owner | QFileDevice::WriteOwner);
}

// Overwrites the first page of `table` in the file (a checkpoint first puts every page there).
void damageTable(test::TestContext& t, const QString& table)
{
    // The QVERIFY and QCOMPARE macros return from this helper alone when they fail, not from the
    // calling test. The caller therefore checks afterwards that the damage is really there.
    QVERIFY(t.ctx().db().connection()->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")));
    const auto rows = t.ctx().db().connection()->query(
        QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table});
    QVERIFY(rows && !rows->isEmpty());
    const qint64 root = std::get<qint64>(rows->first().first());
    // Page 1 holds the file header and the schema table. Overwriting it would spoil the whole file
    // instead of one table.
    QVERIFY(root > 1);
    QFile file(t.ctx().db().path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so with pages of 4096 bytes root page 5 starts at byte 4 * 4096
    // = 16384.
    QVERIFY(file.seek((root - 1) * 4096));
    // The bytes go in behind SQLite's back. 0x5a is not one of its b-tree page types, so a check
    // that reaches this page reports it.
    QCOMPARE(file.write(QByteArray(4096, '\x5a')), qint64(4096));
}

} // namespace

void TestBackup::copyIsCheckedPrivateAndOfOneMoment()
{
    test::TestContext t;
    const QString live = t.ctx().db().path();
    QVERIFY(addPlaysAndSales(live, 300, 1'790'000'000));
    const QString folder = folderOf(t);
    QVERIFY(BackupCatalogue::prepareFolder(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("db-one.sqlite"));

    // The desk goes on writing while the copy is taken, a page at a time: the copy, and the counts
    // it is checked against, are the database as of the moment the copy began.
    sql::Connection desk;
    // A connection separate from the one that copies, as a desk at work would have.
    QVERIFY(desk.open(live));
    int written = 0;
    CopySteps steps;
    steps.pagesPerStep = 1;
    // Runs between copy steps. Only inserts that succeed are counted, so the live total can be
    // worked out exactly afterwards.
    steps.afterStep = [&](int) {
        if (desk.run(QStringLiteral("INSERT INTO financial (money, date) VALUES ('1.0', 'later')")))
            ++written;
    };
    const auto made = OnlineBackup::make(live, target, BackupKind::Scheduled, t.clock().now(), steps);
    QVERIFY2(made, qPrintable(made.error()));
    // Proves that the copy was spread over several steps with writes between them. Without this
    // the counts below would also hold for a copy made in one go.
    QVERIFY(written > 3);
    QCOMPARE(rowsIn(target, "financial"), 300);
    // The live file has the 300 sales plus the ones written during the copy, while the copy above
    // stays at 300.
    QCOMPARE(rowsIn(live, "financial"), 300 + written);
    QCOMPARE(made->rowCounts.value(QStringLiteral("financial")), 300);
    // The hook adds rows to financial only, so the live count of plays is still the one from the
    // moment the copy began.
    QCOMPARE(made->rowCounts.value(QStringLiteral("record")), rowsIn(live, "record"));
    QCOMPARE(made->plays, rowsIn(live, "record"));
    // Plays start a minute apart from index 0, and each is charged 3600 seconds after its start.
    // The last of 300 gives 1790000000 + 17940 + 3600 = 1790021540.
    QCOMPARE(made->lastSale, std::optional<qint64>(1'790'000'000 + 299 * 60 + 3600));
    QCOMPARE(made->schemaVersion, schema::kVersion);
    QVERIFY(made->verified);
    QCOMPARE(quickCheck(target), QString());
    // A plain file that opens anywhere, private, with its record beside it and nothing else.
    sqlite3* copy = nullptr;
    QCOMPARE(sqlite3_open_v2(target.toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(copy, "PRAGMA journal_mode", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    // In "delete" mode the copy needs no -wal or -shm file beside it, so the single file can be
    // moved or opened read-only by itself.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), QByteArray("delete"));
    sqlite3_finalize(st);
    sqlite3_close(copy);
    QCOMPARE(filesIn(folder), (QStringList {QStringLiteral("db-one.json"), QStringLiteral("db-one.sqlite")}));
    struct stat info { };
    QCOMPARE(::stat(folder.toUtf8().constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the folder is open to its
    // owner alone, and the files below are readable and writable by the owner alone.
    QCOMPARE(info.st_mode & 0777, 0700u);
    for (const QString& name : filesIn(folder)) {
        QCOMPARE(::stat(QDir(folder).filePath(name).toUtf8().constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
    }
    QFile recordFile(BackupRecord::recordPathFor(target));
    QVERIFY(recordFile.open(QIODevice::ReadOnly));
    const auto record = BackupRecord::fromJson(recordFile.readAll(), target);
    QVERIFY(record);
    // The record is read back from disk and its digest compared with one worked out afresh from
    // the finished file, so the record must describe the file in its final state.
    QCOMPARE(record->digest, OnlineBackup::sha256Of(target));
    QCOMPARE(record->rowCounts, made->rowCounts);
    // The expected time is rebuilt from whole seconds, so a finer part of the clock's time does
    // not count.
    QCOMPARE(record->madeAt, DateTime::fromSeconds(t.clock().now().secondsSinceEpoch()));
}

void TestBackup::rotation_data()
{
    // Each backup: local "yyyy-MM-dd HH", then its kind (s scheduled, u before upgrade, r before
    // restore), then "!" when damaged.
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QList<int>>("limits"); // daily, weekly, monthly
    QTest::addColumn<QStringList>("removed");
    QTest::newRow("eight days: the oldest goes")
        << QStringList {"2026-12-01 12 s", "2026-12-02 12 s", "2026-12-03 12 s", "2026-12-04 12 s", "2026-12-05 12 s",
               "2026-12-06 12 s", "2026-12-07 12 s", "2026-12-08 12 s"}
        << QList<int> {7, 0, 0} << QStringList {"2026-12-01 12 s"};
    // The 18:00 backup stands for its day, its week and its month at once, so the weekly and
    // monthly allowances do not save the earlier one.
    QTest::newRow("two on a day: the later stays") << QStringList {"2026-12-08 09 s", "2026-12-08 18 s"}
                                                   << QList<int> {7, 4, 12} << QStringList {"2026-12-08 09 s"};
    // Monday 14th and Sunday 13th are of two weeks; Monday 7th and Wednesday 9th share the older.
    QTest::newRow("weeks run Monday to Sunday")
        << QStringList {"2026-12-07 12 s", "2026-12-09 12 s", "2026-12-13 12 s", "2026-12-14 12 s"}
        << QList<int> {1, 2, 0} << QStringList {"2026-12-07 12 s", "2026-12-09 12 s"};
    // The three months kept are December (16th), November (30th) and October (31st). October 15
    // loses to the 31st, and September is a fourth month.
    QTest::newRow("the newest of each month")
        << QStringList {"2026-09-30 12 s", "2026-10-15 12 s", "2026-10-31 12 s", "2026-11-30 12 s", "2026-12-16 12 s"}
        << QList<int> {1, 0, 3} << QStringList {"2026-09-30 12 s", "2026-10-15 12 s"};
    // Days keep the 16th and 15th, weeks the 16th and December 2, months the 16th and November 25.
    // The empty week of December 7 does not use up a place: the limits count weeks that have a
    // backup.
    QTest::newRow("days, weeks and months together")
        << QStringList {"2026-06-10 12 s", "2026-11-02 12 s", "2026-11-25 12 s", "2026-12-01 12 s", "2026-12-02 12 s",
               "2026-12-15 12 s", "2026-12-16 12 s"}
        << QList<int> {2, 2, 2} << QStringList {"2026-06-10 12 s", "2026-11-02 12 s", "2026-12-01 12 s"};
    // Both kinds share one allowance of three, so the copies of December, November and October
    // stay and September's goes. They take no place from the daily limit, which keeps December 16
    // and drops the 15th.
    QTest::newRow("copies before changes are kept apart, the newest three") << QStringList {"2026-12-16 12 s",
        "2026-12-15 12 s", "2026-12-01 12 u", "2026-11-01 12 r", "2026-10-01 12 r",
        "2026-09-01 12 u"} << QList<int> {1, 0, 0} << QStringList {"2026-12-15 12 s", "2026-09-01 12 u"};
    // The damaged backup of the 16th fills no daily place, so the 15th and 14th are the two kept.
    // It stays because it is newer than those, while the damaged one of the 10th is older than
    // both and goes.
    QTest::newRow("a damaged backup is never the one kept, and goes with its age")
        << QStringList {"2026-12-16 12 s!", "2026-12-15 12 s", "2026-12-14 12 s", "2026-12-10 12 s!"}
        << QList<int> {2, 0, 0} << QStringList {"2026-12-10 12 s!"};
    // With no verified backup to keep, removing a damaged one could take the last trace of the
    // data, so the limit of one day removes nothing.
    QTest::newRow("nothing verified: nothing goes")
        << QStringList {"2026-12-16 12 s!", "2026-11-16 12 s!"} << QList<int> {1, 0, 0} << QStringList {};
}

void TestBackup::rotation()
{
    QFETCH(QStringList, backups);
    QFETCH(QList<int>, limits);
    QFETCH(QStringList, removed);
    QList<BackupRecord> records;
    for (const QString& b : backups) {
        BackupRecord r;
        // The row's text serves as the file name, so the answer can be compared directly with the
        // expected rows.
        r.file = b;
        // The date and hour fill the first 13 characters, a space follows, and the kind's letter
        // is at index 14.
        const QDateTime at = QDateTime::fromString(b.left(13), QStringLiteral("yyyy-MM-dd HH"));
        QVERIFY(at.isValid());
        r.madeAt = DateTime::fromQDateTime(at);
        const QChar kind = b.at(14);
        r.kind = kind == u'u' ? BackupKind::BeforeUpgrade
            : kind == u'r'    ? BackupKind::BeforeRestore
                              : BackupKind::Scheduled;
        r.verified = !b.endsWith(u'!');
        records << r;
    }
    // The allowance for copies made before changes is left at its default, which the row about
    // those copies expects to be three.
    RotationLimits l;
    l.daily = limits[0];
    l.weekly = limits[1];
    l.monthly = limits[2];
    // Both lists are sorted because the test cares which backups go, not in which order they are
    // named.
    QStringList gone = BackupRotation::toRemove(records, l);
    gone.sort();
    removed.sort();
    QCOMPARE(gone, removed);
}

void TestBackup::schedule_data()
{
    QTest::addColumn<QString>("last"); // empty: none yet
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("dueAtStart");
    QTest::addColumn<bool>("dueWhileRunning");
    QTest::newRow("none yet") << ""
                              << "2026-12-16 10:00" << true << true;
    QTest::newRow("earlier today") << "2026-12-16 08:00"
                                   << "2026-12-16 10:00" << false << false;
    // Only two hours apart, but on different dates: a start looks at the calendar day, a running
    // desk at the hours passed.
    QTest::newRow("late yesterday: a new day") << "2026-12-15 23:00"
                                               << "2026-12-16 01:00" << true << false;
    // 23 hours and 59 minutes have passed, so the running desk still waits; the row after it shows
    // that exactly 24 hours is enough.
    QTest::newRow("a minute short of 24 hours") << "2026-12-15 10:01"
                                                << "2026-12-16 10:00" << true << false;
    QTest::newRow("24 hours") << "2026-12-15 10:00"
                              << "2026-12-16 10:00" << true << true;
    // A last backup dated ahead of the clock counts as due in both cases. Otherwise no backup
    // would be made until the clock had caught up with it.
    QTest::newRow("in the future: the clock went back") << "2026-12-17 10:00"
                                                        << "2026-12-16 10:00" << true << true;
}

void TestBackup::schedule()
{
    QFETCH(QString, last);
    QFETCH(QString, now);
    QFETCH(bool, dueAtStart);
    QFETCH(bool, dueWhileRunning);
    const auto at = [](const QString& text) {
        return DateTime::fromQDateTime(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm")));
    };
    // No earlier backup is passed as an empty optional, not as a date that could not be parsed.
    const std::optional<DateTime> previous = last.isEmpty() ? std::nullopt : std::optional<DateTime>(at(last));
    QCOMPARE(BackupSchedule::dueAtStart(previous, at(now)), dueAtStart);
    QCOMPARE(BackupSchedule::dueWhileRunning(previous, at(now)), dueWhileRunning);
}

void TestBackup::staleWarning_data()
{
    QTest::addColumn<int>("verifiedHoursAgo"); // -1: never
    QTest::addColumn<int>("warnedHoursAgo"); // -1: never
    QTest::addColumn<int>("watchedHoursAgo");
    QTest::addColumn<bool>("warn");
    QTest::newRow("verified two days ago") << 48 << -1 << 500 << false;
    // Exactly 72 hours is already too long, while the 48 hours of the row above are not.
    QTest::newRow("three days without one") << 72 << -1 << 500 << true;
    // The last verified backup is old enough for a warning, but one was given an hour ago. The
    // next row's warning is 25 hours old, so it is repeated.
    QTest::newRow("warned already today") << 80 << 1 << 500 << false;
    QTest::newRow("warned yesterday: again") << 100 << 25 << 500 << true;
    // With no verified backup at all, the time since watching began counts instead, so a new
    // installation is not warned on its first day.
    QTest::newRow("never, watching for a day") << -1 << -1 << 24 << false;
    QTest::newRow("never, watching for four days") << -1 << -1 << 96 << true;
}

void TestBackup::staleWarning()
{
    QFETCH(int, verifiedHoursAgo);
    QFETCH(int, warnedHoursAgo);
    QFETCH(int, watchedHoursAgo);
    QFETCH(bool, warn);
    const DateTime now = test::at(2026, 12, 16, 20, 0);
    const auto ago = [&](int hours) {
        // Hours below zero stand for "never" and become an empty optional.
        return hours < 0 ? std::nullopt : std::optional<DateTime>(now - std::chrono::hours(hours));
    };
    QCOMPARE(BackupSchedule::warnNow(ago(verifiedHoursAgo), ago(warnedHoursAgo), now, ago(watchedHoursAgo)), warn);
}

void TestBackup::scheduleFollowsTheClock()
{
    test::TestContext t;
    const auto scheduledCount = [&] {
        // Fetched anew at each call, so that a count taken after the restart asks the service of
        // the restarted app.
        BackupService& service = t.app().backups();
        (void)QTest::qWaitFor([&] { return !service.worker().busy(); }, 60'000);
        // Delivers what the worker's finished job has already queued to this thread before the
        // list is asked for.
        QCoreApplication::processEvents();
        int n = 0;
        for (const BackupRecord& b : listed(service))
            n += b.kind == BackupKind::Scheduled && b.verified ? 1 : 0;
        return n;
    };
    // The first start of a day backs up; later looks that day do not.
    t.app().backups().start();
    // The backup runs in the background after start() returns, so the count is tried again until
    // it reaches the number or the minute is over.
    QTRY_COMPARE_WITH_TIMEOUT(scheduledCount(), 1, 60'000);
    t.clock().advance(std::chrono::hours(1));
    t.app().backups().tick();
    QCOMPARE(scheduledCount(), 1);
    // Running on: every 24 hours.
    t.clock().advance(std::chrono::hours(23));
    // One hour and then 23 make exactly 24 hours since the first backup, the least that makes a
    // running desk due.
    t.app().backups().tick();
    QTRY_COMPARE_WITH_TIMEOUT(scheduledCount(), 2, 60'000);
    // A start the next morning, under 24 hours later, is the first start of that day.
    t.clock().advance(std::chrono::hours(18));
    // Eighteen hours is too short for the 24-hour rule, so the third backup can come only from the
    // rule for the first start of a day.
    t.restart();
    t.app().backups().start();
    QTRY_COMPARE_WITH_TIMEOUT(scheduledCount(), 3, 60'000);
    QCOMPARE(t.app().backups().lastVerified(),
        std::optional<DateTime>(DateTime::fromSeconds(t.clock().now().secondsSinceEpoch())));
    // The counts kept are the owner's settings: with one a day and no weeks or months, the next
    // backup leaves only itself.
    t.app().backups().setLimits({1, 0, 0, 3});
    t.clock().advance(std::chrono::hours(24));
    t.app().backups().tick();
    // Waits for the new backup by its time. The number of backups cannot show it, because rotation
    // lowers that number while the new one adds to it.
    QTRY_VERIFY_WITH_TIMEOUT(t.app().backups().lastVerified()
            == std::optional<DateTime>(DateTime::fromSeconds(t.clock().now().secondsSinceEpoch())),
        60'000);
    QCOMPARE(scheduledCount(), 1);
}

void TestBackup::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("full disk") << "full disk"
                               << "database or disk is full";
    QTest::newRow("read-only backup folder") << "read-only folder"
                                             << "cannot be written";
    QTest::newRow("backup folder is a file") << "folder is a file"
                                             << "is a file, not a folder";
}

void TestBackup::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    test::TestContext t;
    BackupService& service = t.app().backups();
    const QString folder = folderOf(t);
    const auto clearFault = [&] {
        sql::faults::setDiskFull(false);
        if (QFileInfo(folder).isDir())
            setReadOnly(folder, false);
    };
    // A failed check returns from the test at once. The guard still lifts the fault then, so that
    // it does not reach later tests or keep the temporary folder from being removed.
    auto undo = qScopeGuard(clearFault);
    if (fault == QLatin1String("full disk")) {
        sql::faults::setDiskFull(true);
    } else if (fault == QLatin1String("read-only folder")) {
        QVERIFY(BackupCatalogue::prepareFolder(folder));
        if (!setReadOnly(folder, true))
            QSKIP("This file system cannot make the folder read-only for this account");
        // Makes sure that the folder really refuses writes; if it did not, the failure expected
        // below would not be down to the fault.
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        QVERIFY(!probe.open(QIODevice::WriteOnly));
    } else {
        // Opening for writing creates an empty file at the path where the backup folder would be
        // made.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy tells(&service, &BackupService::told);
    const auto made = backUp(service);
    QVERIFY(!made);
    QVERIFY2(made.error().contains(told), qPrintable(made.error()));
    // One failure is told once, not once for each stage it passes through.
    QCOMPARE(tells.size(), 1);
    QVERIFY(tells.first().first().toString().startsWith(QStringLiteral("The backup of the database failed: ")));
    QVERIFY(!service.lastVerified());
    // Nothing half-made is left or listed.
    clearFault();
    // The fault is lifted already, and the steps below change the folder, so the guard must not
    // run a second time.
    undo.dismiss();
    if (QFileInfo(folder).isDir())
        QCOMPARE(filesIn(folder), QStringList());
    QVERIFY(listed(service).isEmpty());
    // Once the fault is gone the next backup is made.
    if (fault == QLatin1String("folder is a file"))
        QVERIFY(QFile::remove(folder));
    QVERIFY(backUp(service));
}

void TestBackup::secondFolder()
{
    test::TestContext t;
    BackupService& service = t.app().backups();
    const QString stick = t.dir() + QStringLiteral("/stick");
    service.setSecondFolder(stick);
    QSignalSpy tells(&service, &BackupService::told);
    // Not present (the stick is out): kept in the private folder only, with a note.
    const auto first = backUp(service);
    // A missing second folder does not make the backup fail: the copy in the private folder is
    // what counts.
    QVERIFY(first);
    QCOMPARE(tells.size(), 1);
    QVERIFY(tells.first().first().toString().contains(QStringLiteral("is not present")));
    // Present: copied there too, with its record, and listed there as verified.
    QVERIFY(QDir().mkpath(stick));
    // File names are made from the clock, so a later time gives the second backup a name of its
    // own.
    t.clock().advance(std::chrono::minutes(5));
    const auto second = backUp(service);
    QVERIFY(second);
    QCOMPARE(tells.size(), 1);
    const QString name = QFileInfo(second->file).fileName();
    // Only the second backup is on the stick: the first, made while it was away, is not copied
    // over later.
    QCOMPARE(filesIn(stick), (QStringList {BackupRecord::recordPathFor(name), name}));
    // A catalogue of its own reads the stick directly, so the check does not lean on what the
    // service remembers.
    BackupCatalogue there;
    const QList<BackupRecord> onStick = there.list(stick);
    QCOMPARE(onStick.size(), 1);
    QVERIFY(onStick.first().verified);
    QCOMPARE(onStick.first().digest, second->digest);
}

void TestBackup::damagedBackupIsMarkedAtListing()
{
    test::TestContext t;
    BackupService& service = t.app().backups();
    QVERIFY(addPlaysAndSales(t.ctx().db().path(), 200, 1'790'000'000));
    const auto made = backUp(service);
    QVERIFY(made);
    QList<BackupRecord> backups = listed(service);
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups.first().verified);
    QCOMPARE(backups.first().plays, 200);

    // A few bytes changed on disk afterwards, same size.
    QFile file(made->file);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The middle of the file lies well past its header, and the size stays the same, so only a
    // look at the contents can show the change.
    QVERIFY(file.seek(file.size() / 2));
    QCOMPARE(file.write(QByteArray(16, '\xff')), qint64(16));
    // Closing writes out what QFile still holds, so the listing reads the changed bytes.
    file.close();
    backups = listed(service);
    QCOMPARE(backups.size(), 1);
    // The damaged backup is still listed, with its problem, so that the owner can see it instead
    // of finding it gone.
    QVERIFY(!backups.first().verified);
    QVERIFY2(backups.first().problem.contains(QStringLiteral("damaged")), qPrintable(backups.first().problem));
    // It is refused for a restore, and the live database is left alone.
    const Status s = restored(service, backups.first());
    QVERIFY(!s);
    QVERIFY2(s.error().contains(QStringLiteral("Nothing was changed")), qPrintable(s.error()));
    QCOMPARE(rowsIn(t.ctx().db().path(), "record"), 200);
}

void TestBackup::deathDuringBackupLeavesNoBackup()
{
    test::TestContext t;
    const QString live = t.ctx().db().path();
    QVERIFY(addPlaysAndSales(live, 300, 1'790'000'000));
    const QString folder = folderOf(t);
    QVERIFY(BackupCatalogue::prepareFolder(folder));
    // Named as the service would name it, so an unfinished copy would show up in the listing if it
    // were taken for a backup.
    const QString target = QDir(folder).filePath(BackupCatalogue::fileNameFor(t.clock().now(), BackupKind::Scheduled));
    QVERIFY(runDrill({QStringLiteral("backup"), live, target, QStringLiteral("3")}));
    // The copy grows under its partial name, and the final name is absent after the death. A file
    // under the final name can therefore be taken as finished.
    QVERIFY(QFileInfo::exists(OnlineBackup::partialName(target)));
    QVERIFY(!QFileInfo::exists(target));
    BackupService& service = t.app().backups();
    QVERIFY(listed(service).isEmpty());
    // The next backup clears what the dead one left.
    t.clock().advance(std::chrono::minutes(1));
    const auto made = backUp(service);
    QVERIFY(made);
    // Exactly the new backup and its record remain, which shows that the partial file is gone.
    QCOMPARE(filesIn(folder),
        (QStringList {
            BackupRecord::recordPathFor(QFileInfo(made->file).fileName()), QFileInfo(made->file).fileName()}));
}

void TestBackup::deathDuringRestoreKeepsTheOldDatabase()
{
    test::TestContext t;
    const QString live = t.ctx().db().path();
    QVERIFY(addPlaysAndSales(live, 10, 1'790'000'000));
    const auto made = backUp(t.app().backups());
    QVERIFY(made);
    QVERIFY(addPlaysAndSales(live, 300, 1'791'000'000));
    QVERIFY(t.ctx().db().connection()->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")));

    // The deaths come early, a little later and further into the copy. The backup holds 10 plays
    // and the live file 310, so the count after each death tells which database is there.
    for (const int steps : {1, 5, 20}) {
        QVERIFY(runDrill({QStringLiteral("restore"), live, made->file, QString::number(steps)}));
        QCOMPARE(quickCheck(live), QString());
        QCOMPARE(rowsIn(live, "record"), 310);
        QCOMPARE(rowsIn(live, "charge_item"), 310);
    }
    // Not killed, the same restore replaces the whole database.
    QVERIFY(!runDrill({QStringLiteral("restore"), live, made->file, QStringLiteral("1000000")}));
    // A million steps is far beyond this small file, so the kill does not come. runDrill also
    // gives false when the drill fails, so it is these checks that prove the restore was done.
    QCOMPARE(quickCheck(live), QString());
    QCOMPARE(rowsIn(live, "record"), 10);
    QCOMPARE(rowsIn(live, "charge_item"), 10);
}

void TestBackup::restoreDrill()
{
    test::TestContext t;
    BackupService& service = t.app().backups();
    const QString live = t.ctx().db().path();
    const qint64 now = t.clock().now().secondsSinceEpoch();
    // The plays start ten days back, well before the backup, and the last three of them are still
    // running when it is made.
    QVERIFY(addPlaysAndSales(live, 120, now - 10 * 86400, 3));
    const auto made = backUp(service);
    QVERIFY(made);

    // After the backup: four more plays, two still running, and their sales.
    QVERIFY(addPlaysAndSales(live, 4, now + 60, 2));
    std::optional<Result<RestoreLoss>> loss;
    QObject context;
    service.lossOf(*made, &context, [&](const Result<RestoreLoss>& l) { loss = l; });
    QTRY_VERIFY_WITH_TIMEOUT(loss.has_value(), 60'000);
    QVERIFY(*loss);
    // Five plays are running in the live file, but three of them are in the backup too. Only the
    // two begun since would be lost.
    QCOMPARE((*loss)->runningPlays, 2);
    QCOMPARE((*loss)->playsAfter, 4);
    QCOMPARE((*loss)->salesAfter, 4);
    // Four sales at 11.0 each.
    QCOMPARE((*loss)->amountAfter, 44.0);

    // The play records are damaged: the check after start finds it and names the backup to restore.
    damageTable(t, QStringLiteral("record"));
    // Confirms that the damage took effect, since a failed check inside damageTable would not have
    // ended this test.
    QVERIFY(!quickCheck(live).isEmpty());
    QSignalSpy tells(&service, &BackupService::told);
    service.checkLiveDatabase();
    QTRY_COMPARE_WITH_TIMEOUT(tells.size(), 1, 60'000);
    QVERIFY2(tells.first().first().toString().contains(QStringLiteral("is damaged")),
        qPrintable(tells.first().first().toString()));
    QVERIFY(tells.first().first().toString().contains(QStringLiteral("Restore the newest verified backup")));
    // A backup of the damaged file fails its check: nothing is kept of it, and the owner is told.
    t.clock().advance(std::chrono::minutes(1));
    QVERIFY(!backUp(service));
    QCOMPARE(tells.size(), 2);
    QVERIFY(tells.last().first().toString().startsWith(QStringLiteral("The backup of the database failed: ")));
    QCOMPARE(listed(service).size(), 1);
    // The first backup and its record: the failed attempt left neither a file nor a partial copy.
    QCOMPARE(filesIn(folderOf(t)).size(), 2);

    t.clock().advance(std::chrono::minutes(5));
    const Status s = restored(service, *made);
    QVERIFY2(s, qPrintable(s.error()));
    QCOMPARE(quickCheck(live), QString());
    // The counts in the backup's record are the measure, so the four plays added afterwards must
    // be gone from the restored file.
    for (const char* table : {"record", "charge_item", "financial", "user", "console_type", "timer"})
        QCOMPARE(rowsIn(live, table), made->rowCounts.value(QString::fromLatin1(table)));
    // Asked on the desk's own connection, which was open during the restore, so it must see the
    // restored data. The comparison time_up = 0 gives 1 or 0, and its sum counts the running
    // plays.
    const auto players = t.ctx().db().connection()->query(QStringLiteral(
        "SELECT count(DISTINCT user), sum(time_up = 0), (SELECT sum(amount) FROM charge_item) FROM record"));
    QVERIFY(players);
    // Each of the 120 plays has a player name of its own, so a lost or doubled record would show
    // here even if the total were right.
    QCOMPARE(std::get<qint64>(players->first().at(0)), 120);
    QCOMPARE(std::get<qint64>(players->first().at(1)), 3);
    QCOMPARE(std::get<double>(players->first().at(2)), 120 * 11.0);
    // The live file stays in WAL mode, and the database as it was (damaged) is kept, marked.
    const auto mode = t.ctx().db().connection()->query(QStringLiteral("PRAGMA journal_mode"));
    QCOMPARE(std::get<QString>(mode->first().first()), QStringLiteral("wal"));
    const QList<BackupRecord> backups = listed(service);
    QCOMPARE(backups.size(), 2);
    // The listing has the newest first, so the copy made just before the restore stands ahead of
    // the backup that was restored.
    QCOMPARE(backups.first().kind, BackupKind::BeforeRestore);
    QVERIFY(!backups.first().verified);
    QVERIFY(backups.last().verified);
    // That kept copy is whole on disk (its SHA-256 matches its record) but failed its check: a
    // restore checks it again and refuses it, where a verified backup is trusted on its SHA-256.
    QCOMPARE(OnlineBackup::sha256Of(backups.first().file), backups.first().digest);
    t.clock().advance(std::chrono::minutes(5));
    const Status damaged = restored(service, backups.first());
    QVERIFY(!damaged);
    QVERIFY2(damaged.error().contains(QStringLiteral("Nothing was changed")), qPrintable(damaged.error()));
    QCOMPARE(quickCheck(live), QString());
    QCOMPARE(rowsIn(live, "record"), made->rowCounts.value(QStringLiteral("record")));
}

void TestBackup::olderSchemaIsBackedUpBeforeUpgradeAndRestored()
{
    test::TestContext t;
    const QString live = t.ctx().db().path();
    QVERIFY(addPlaysAndSales(live, 5, 1'790'000'000));
    // The file as a version-6 program left it: without the books' tables.
    QVERIFY(t.ctx().db().connection()->exec(QStringLiteral(
        "DROP TABLE charge_item; DROP TABLE balance_change; DROP TABLE shift; PRAGMA user_version = 6;")));
    // Makes sure that the file passes for an old one before the restart, which is what sets off
    // the upgrade.
    QCOMPARE(BackupService::fileSchemaVersion(live), 6);
    t.restart();
    QCOMPARE(BackupService::fileSchemaVersion(live), schema::kVersion);
    BackupService& service = t.app().backups();
    const QList<BackupRecord> backups = listed(service);
    QCOMPARE(backups.size(), 1);
    const BackupRecord before = backups.first();
    QCOMPARE(before.kind, BackupKind::BeforeUpgrade);
    QVERIFY(before.verified);
    // The backup carries the old version number, so it was taken before the upgrade changed the
    // file.
    QCOMPARE(before.schemaVersion, 6);
    QCOMPARE(before.plays, 5);
    QVERIFY(QFileInfo(before.file).fileName().endsWith(QStringLiteral("-before-upgrade.sqlite")));
    // rowsIn gives -1 because the query cannot be prepared: the old file has no such table.
    QCOMPARE(rowsIn(before.file, "charge_item"), -1);

    // Restored, the old backup is brought up to this version: the desk has every table it needs.
    QVERIFY(addPlaysAndSales(live, 7, 1'791'000'000));
    const Status s = restored(service, before);
    QVERIFY2(s, qPrintable(s.error()));
    QCOMPARE(BackupService::fileSchemaVersion(live), schema::kVersion);
    // The live file held 5 + 7 = 12 plays before the restore, so five shows that the backup's data
    // replaced it.
    QCOMPARE(rowsIn(live, "record"), 5);
    // The table exists again but is empty, where a missing one would give -1. The old backup had
    // no charges to bring back.
    QCOMPARE(rowsIn(live, "charge_item"), 0);
    QCOMPARE(rowsIn(live, "shift"), 0);
    QCOMPARE(LocalDatabase(live).open().ok(), true);
    // The backup itself is as it was made.
    QCOMPARE(OnlineBackup::sha256Of(before.file), before.digest);
}

// Starts a QCoreApplication, which gives the waits above their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
