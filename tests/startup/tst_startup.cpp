#include "MainAppWindow.h"
#include "backup/BackupCatalogue.h"
#include "backup/BackupService.h"
#include "cloud/AuthClient.h"
#include "cloud/TokenRecord.h"
#include "cloud/TokenStore.h"
#include "core/AccountProvider.h"
#include "core/TimeOfDay.h"
#include "db/FaultHooks.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/CountdownTicker.h"
#include "play/screens/ConsoleTile.h"
#include "play/screens/HomeScreen.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "startup/Entry.h"
#include "support/FakeConnectivityCheck.h"
#include "support/MemoryVault.h"
#include "support/OfflineDocumentStore.h"
#include "support/RecordingNotifier.h"
#include "support/SilentAlarm.h"
#include "support/TestContext.h"

#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velmo;

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no fields, so what could leak from one test to the next is
// process-wide: the environment and the disk-full switch, which the tests using them put back.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // The first half looks at what seeding put into empty folders. The second half restarts on the
    // same folders, where the row counts of one show that seeding did not add its rows again.
    void firstAndSecondStart()
    {
        test::TestContext t;
        AppContext& ctx = t.ctx();
        QVERIFY(QFile::exists(t.paths().databasePath()));
        QCOMPARE(ctx.db().get<ConsoleTypeData>()->size(), 1);
        QCOMPARE(ctx.db().get<UserData>()->first().id, qint64(-1));
        QCOMPARE(ctx.db().get<TimerData>()->first().name, QStringLiteral("Timer"));
        QCOMPARE(ctx.encrypted().getText(QString(pref::timer.name)).value(), QStringLiteral("Timer"));
        QCOMPARE(ctx.alarmVolume(), 1.0); // no volume stored yet: full volume
        QCOMPARE(ctx.alarmPath(), QString());

        ctx.prefs().set(pref::localUser, false);
        // Zero is the telling value here: a start that took it for "nothing stored" would answer
        // 1.0, as in the check above.
        ctx.prefs().set(pref::volume, 0.0);
        t.restart();
        // After the restart the context is fetched anew through t.ctx(), as ctx was taken before
        // it.
        QCOMPARE(t.ctx().prefs().get(pref::localUser), std::optional<bool>(false));
        QCOMPARE(t.ctx().alarmVolume(), 0.0); // a silent alarm stays silent
        QCOMPARE(t.ctx().db().get<TimerData>()->size(), 1);
        QCOMPARE(t.ctx().db().get<UserData>()->size(), 1);
        QVERIFY(t.ctx().takeNotices().isEmpty());
    }

    // The clash depends on timing, so the start is repeated twenty times. The file is removed
    // once, before the loop: the first round has to create and seed it, and later rounds find it
    // in place.
    void backgroundSeedingDoesNotClashWithTheProgramsConnection()
    {
        test::TestContext t; // gives us the folders
        const AppPaths paths = t.paths();
        QFile::remove(paths.databasePath());
        for (int i = 0; i < 20; ++i) {
            Assembly::Options options;
            options.paths = paths;
            auto app = Assembly::create(std::move(options)).value();
            QVERIFY(app->ctx().db().open()); // races with the seed worker's connection
            // Counting has to wait for the worker, or the row might not be there yet. One row
            // after every round also shows that repeated seeding adds no duplicates.
            app->ctx().waitForSeeding();
            QCOMPARE(app->ctx().db().get<TimerData>()->size(), 1);
        }
    }

    void legacyDatabaseIsMovedInOnce()
    {
        QTemporaryDir dir;
        AppPaths paths{dir.filePath(QStringLiteral("velmo-core")), dir.filePath(QStringLiteral("config"))};
        // On Linux a backslash is an ordinary character in a file name, so this is a single file
        // beside the velmo-core folder, not one inside it.
        const QString legacy = dir.filePath(QStringLiteral("velmo-core\\db.sqlite"));
        {
            // The inner scope closes this connection before the file is moved.
            LocalDatabase old(legacy);
            FinancialCompanion f;
            f.money = QStringLiteral("40.0");
            f.date = QStringLiteral("December 15, 2026");
            QVERIFY(old.insert(f).ok());
        }
        QDir().mkpath(paths.dataDir);
        // An empty string is returned both when a file was moved and, further down, when it was
        // left alone. The checks on the legacy file are what tell the two cases apart.
        QCOMPARE(moveLegacyDatabase(paths), QString());
        QVERIFY(!QFile::exists(legacy));
        LocalDatabase moved(paths.databasePath());
        QCOMPARE(moved.get<FinancialData>()->first().money, QStringLiteral("40.0"));
        // With a database at the new place, a legacy file is left alone.
        QFile(paths.databasePath()).copy(legacy);
        QCOMPARE(moveLegacyDatabase(paths), QString());
        QVERIFY(QFile::exists(legacy));
    }

    void unreadableSettingsAreToldOnce()
    {
        test::TestContext t;
        // Settings still waiting to be saved are written out first, so that a late save does not
        // replace the damaged bytes written below.
        t.ctx().prefs().flush();
        QFile f(t.paths().preferencesPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\x01\x02 not json");
        f.close();
        t.restart();
        // Taking the notices also empties the list, which is why the second call further down must
        // return nothing.
        const QStringList notices = t.ctx().takeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(QStringLiteral("could not be read")));
        QVERIFY(t.ctx().takeNotices().isEmpty());
        QCOMPARE(t.ctx().prefs().get(pref::darkModeEnable), std::optional<bool>(true)); // defaults again
    }

    // Settings, the database and its journals are readable by the owner's account alone, whether
    // the program creates them or finds them from an earlier version.
    void theOwnersFilesAreForTheOwnerAlone()
    {
        QTemporaryDir dir;
        const AppPaths paths{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))};
        // A file fails the check if even one of these six bits is set, whatever the owner's own
        // bits are.
        constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther;
        // A missing file is listed as well, so the test cannot pass merely because a journal or
        // the settings file was never created.
        auto sharedWithOthers = [&](const QStringList& files) {
            QStringList shared;
            for (const QString& file : files)
                if (!QFileInfo::exists(file) || (QFile::permissions(file) & kOthers))
                    shared << file;
            return shared;
        };
        // Order matters: the two folders come first, and all.mid(2) below relies on that to pick
        // out the files.
        const QStringList all = {paths.dataDir, paths.configDir, paths.databasePath(), paths.databasePath() + "-wal",
                                 paths.databasePath() + "-shm", paths.preferencesPath()};
        // The first pass lets the program create everything. The second loosens the modes
        // beforehand, folders to 0755 and files to 0644, so the start has to tighten what it
        // finds.
        for (const bool earlierFiles : {false, true}) {
            if (earlierFiles) {
                for (const QString& folder : {paths.dataDir, paths.configDir})
                    QFile::setPermissions(folder, open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
                for (const QString& file : all.mid(2))
                    QFile::setPermissions(file, open);
            }
            Assembly::Options options;
            options.paths = paths;
            options.seedInBackground = false;
            auto app = Assembly::create(std::move(options)).value();
            QVERIFY(app->ctx().db().open());
            app->ctx().prefs().set(pref::volume, 0.5);
            app->ctx().prefs().flush();
            // Checked while app is still alive, because SQLite normally deletes the -wal and -shm
            // files when the last connection closes.
            QCOMPARE(sharedWithOthers(all), QStringList());
        }
    }

    // Without a data folder nothing can start: the reason is shown, and no program is handed back.
    void startWithoutADataFolderFails()
    {
        // A plain file sits where the folder belongs, so creating the folder fails even for an
        // account that ignores permissions.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("data"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(notAFolder));

        MainAppWindow window;
        QString shown;
        QTimer answer;
        // runEntry does not return while its message is open, so the box is answered from a timer
        // running in the box's own event loop. The text is copied before the box is rejected.
        connect(&answer, &QTimer::timeout, &window, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->reject();
            }
        });
        answer.start(20);
        // With empty options the paths come from the environment, which is why XDG_DATA_HOME was
        // changed for this whole process and is put back right after the call.
        const std::unique_ptr<Assembly> app = runEntry(window, {});
        answer.stop();
        qputenv("XDG_DATA_HOME", savedDataHome);
        QVERIFY(!app);
        QCOMPARE(shown, QStringLiteral("Unable to get application support directory"));
        QVERIFY(!window.centralWidget());
    }

    // The program itself ends with a failure code instead of leaving an empty window running.
    void theProgramExitsWithAFailureWhenItCannotStart_data()
    {
        QTest::addColumn<bool>("dataFolder");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a file where the data folder belongs") << false << true;
        // This row is the control: without it, a program that failed on every start would pass the
        // test.
        QTest::newRow("a usable data folder") << true << false;
    }
    void theProgramExitsWithAFailureWhenItCannotStart()
    {
        QFETCH(bool, dataFolder);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        if (dataFolder) {
            QVERIFY(QDir().mkpath(data));
        } else {
            QFile file(data);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcess program;
        // The changes go into a copy of the environment handed to the child, so this process keeps
        // its own and nothing has to be restored.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        // It quits once it has shown itself, its window or the message of a failed start.
        program.start(QStringLiteral(VELMO_CORE_PROGRAM), {QStringLiteral("--exit-after-first-paint")});
        // Well within the test's own time limit, so that a program that hangs is ended with the test.
        QVERIFY2(program.waitForFinished(30000), qPrintable(program.errorString()));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode() != 0, fails);
    }

    // A full disk at start: the database is read all the same (what start-up would write waits for
    // a later change), so the running plays show, count down and ring at time-up, and the start
    // says that nothing can be saved.
    void aFullDiskAtStartStillShowsTheRunningPlays()
    {
        test::TestContext folders; // its program wrote the play, before the disk filled up
        const DateTime now = folders.clock().now();
        RecordCompanion play;
        play.user = QStringLiteral("Guest");
        play.console = QStringLiteral("PS 1");
        play.timeRemaining = play.timePurchased = timeofday::make(1, 0);
        // With now at 12:00, the play was bought for one hour, began at 11:01 and ends at 12:01.
        // Advancing the clock by two minutes below gives 12:02, one minute past the end.
        play.startTime = now - std::chrono::minutes(59);
        play.endTime = now + std::chrono::minutes(1);
        play.canDeleteRecord = false;
        play.timer = QStringLiteral("Timer");
        play.timePurchasedList = QString();
        play.multiplayer = play.micSupport = play.timeUp = play.deleted = play.timePaused = play.moneyAdded = false;
        QVERIFY(folders.ctx().db().insert(play).ok());

        sql::faults::setDiskFull(true);
        // A failed check returns from the function early, so a guard resets the switch; otherwise
        // later tests would run on a full disk too. It is declared before window and app, which
        // are therefore torn down while the disk still counts as full.
        const auto spaceAgain = qScopeGuard([] { sql::faults::setDiskFull(false); });
        MainAppWindow window;
        Assembly::Options options;
        options.paths = folders.paths();
        options.seedInBackground = false;
        auto clock = std::make_unique<ManualClock>(now);
        // The clock and the alarm are moved into the options, so plain pointers are kept to steer
        // and watch them. They own nothing and are used only while app lives.
        ManualClock* desk = clock.get();
        options.clock = std::move(clock);
        auto alarm = std::make_unique<test::SilentAlarm>();
        test::SilentAlarm* ringer = alarm.get();
        options.alarm = std::move(alarm);
        options.account = std::make_unique<FixedAccount>(QStringLiteral("desk-owner"));
        options.documents = std::make_unique<test::OfflineDocumentStore>();
        options.notifier = std::make_unique<test::RecordingNotifier>();
        options.connectivity = std::make_unique<test::FakeConnectivityCheck>();
        auto app = runEntry(window, std::move(options));
        QVERIFY(app);
        window.show();
        QTRY_VERIFY(window.findChild<QMessageBox*>(QStringLiteral("startupNotice")));
        const QString notice = window.findChild<QMessageBox*>(QStringLiteral("startupNotice"))->text();
        QVERIFY2(notice.contains(QStringLiteral("database or disk is full")), qPrintable(notice));
        // A full disk must not be reported as an unusable database, since the plays can still be
        // read.
        QVERIFY2(!notice.contains(QStringLiteral("cannot be used")), qPrintable(notice));

        QTRY_COMPARE(window.findChildren<ConsoleTile*>().size(), 1);
        HomeScreen* home = window.findChild<HomeScreen*>();
        QVERIFY(home);
        desk->advance(std::chrono::minutes(2));
        // Ticking by hand makes the countdown look at the advanced clock at once, without waiting
        // for real time to pass.
        home->ticker().tick();
        QTRY_VERIFY(ringer->isRinging());
    }

    // Once the window shows, the desk checks its database and makes the day's backup, off the UI
    // thread; nothing is copied before.
    void theDayBackupIsMadeOnceTheWindowShows()
    {
        test::TestContext folders;
        const QString backups = BackupCatalogue::folderFor(folders.paths().dataDir);
        MainAppWindow window;
        Assembly::Options options;
        options.paths = folders.paths();
        options.seedInBackground = false;
        // The fixed clock determines the backup's name: 17 December 2026 at 09:00 gives
        // db-20261217-090000.sqlite.
        options.clock = std::make_unique<ManualClock>(test::at(2026, 12, 17, 9, 0));
        options.account = std::make_unique<FixedAccount>(QStringLiteral("desk-owner"));
        options.documents = std::make_unique<test::OfflineDocumentStore>();
        options.notifier = std::make_unique<test::RecordingNotifier>();
        options.connectivity = std::make_unique<test::FakeConnectivityCheck>();
        options.alarm = std::make_unique<test::SilentAlarm>();
        auto app = runEntry(window, std::move(options));
        QVERIFY(app);
        QVERIFY(QDir(backups).entryList({QStringLiteral("db-*.sqlite")}, QDir::Files).isEmpty());
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(QDir(backups).entryList({QStringLiteral("db-*.sqlite")}, QDir::Files),
            QStringList {QStringLiteral("db-20261217-090000.sqlite")}, 60'000);
        // The verification result is waited for separately, as the file's appearance alone does
        // not show that the check has finished.
        QTRY_VERIFY_WITH_TIMEOUT(app->backups().lastVerified().has_value(), 60'000);
    }

    // The sign-in an earlier run kept is read from the keyring once the window is up, not before, and
    // taking it up writes nothing back; signing out removes it.
    void theKeptSignInIsResumedOnceTheWindowShows()
    {
        test::TestContext folders;
        AuthSession kept {QStringLiteral("owner-1"), QStringLiteral("id-token"), QStringLiteral("refresh-token"),
            QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("owner@example.com")};
        // The vault works directly on this map and on the counter through pointers. Both are
        // declared before app so that they outlive it, and the test can read them at any point.
        QMap<QString, QByteArray> entries {{QString(TokenStore::kEntry), encodeTokenRecord(kept)}};
        int calls = 0;

        MainAppWindow window;
        Assembly::Options options;
        options.paths = folders.paths();
        options.seedInBackground = false;
        options.notifier = std::make_unique<test::RecordingNotifier>();
        options.connectivity = std::make_unique<test::FakeConnectivityCheck>();
        options.vault = std::make_unique<test::MemoryVault>(&entries, &calls);
        // Nothing answers there: the home screen's look-up of the account fails and changes nothing.
        options.authEndpoints = AuthEndpoints::emulator(QStringLiteral("127.0.0.1:9"), QStringLiteral("key"));
        auto app = runEntry(window, std::move(options));
        QVERIFY(app);
        AppContext& ctx = app->ctx();
        QCOMPARE(calls, 0);
        QVERIFY(!ctx.signInResumed());
        // Until the kept sign-in is known, neither the desk nor the sign-in page shows.
        QCOMPARE(ctx.navigator()->routeNames(), QStringList {QString(route::starting)});
        window.show();
        QTRY_VERIFY(ctx.signInResumed());
        QTRY_COMPARE(ctx.navigator()->routeNames(), QStringList {QString(route::home)});
        QCOMPARE(ctx.auth().currentUid().value(), QStringLiteral("owner-1"));
        QCOMPARE(ctx.auth().session(), std::optional(kept));
        // Waiting for the store to become idle lets a queued write show up in the count. One call
        // is the read of the kept sign-in; writing it back would make it two.
        QTRY_VERIFY(ctx.tokens().isIdle());
        QCOMPARE(calls, 1);

        ctx.auth().signOut();
        // The removal is not finished when signOut returns, so the map is looked at only once the
        // store is idle.
        QTRY_VERIFY(ctx.tokens().isIdle());
        QVERIFY(entries.isEmpty());
    }

    void closingTheWindowEndsTheProgramWithADialogOpen()
    {
        MainAppWindow window;
        window.show();
        auto* dialog = new QDialog(&window);
        dialog->setModal(true);
        // Nothing here fires until exec runs below. The dialog then opens on the first turn of the
        // loop and the window is closed 50 ms later; open() returns at once, so the second timer
        // can be set after it.
        QTimer::singleShot(0, &window, [&] {
            dialog->open();
            QTimer::singleShot(50, &window, [&] { window.close(); });
        });
        bool timedOut = false;
        // If closing did not end the loop, exec would never return and the test would hang. After
        // five seconds this ends it with code 1. The window is the timer's context, so destroying
        // the window cancels a timer still pending.
        QTimer::singleShot(5000, &window, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
    }
};

// The .moc include is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
