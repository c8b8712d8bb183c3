#include "MainAppWindow.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"
#include "support/TestContext.h"

#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QtTest>

using namespace velmo;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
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
        ctx.prefs().set(pref::volume, 0.0);
        t.restart();
        QCOMPARE(t.ctx().prefs().get(pref::localUser), std::optional<bool>(false));
        QCOMPARE(t.ctx().alarmVolume(), 0.0); // a silent alarm stays silent
        QCOMPARE(t.ctx().db().get<TimerData>()->size(), 1);
        QCOMPARE(t.ctx().db().get<UserData>()->size(), 1);
        QVERIFY(t.ctx().takeNotices().isEmpty());
    }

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
            app->ctx().waitForSeeding();
            QCOMPARE(app->ctx().db().get<TimerData>()->size(), 1);
        }
    }

    void legacyDatabaseIsMovedInOnce()
    {
        QTemporaryDir dir;
        AppPaths paths{dir.filePath(QStringLiteral("velmo-core")), dir.filePath(QStringLiteral("config"))};
        const QString legacy = dir.filePath(QStringLiteral("velmo-core\\db.sqlite"));
        {
            LocalDatabase old(legacy);
            FinancialCompanion f;
            f.money = QStringLiteral("40.0");
            f.date = QStringLiteral("December 15, 2026");
            QVERIFY(old.insert(f).ok());
        }
        QDir().mkpath(paths.dataDir);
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
        t.ctx().prefs().flush();
        QFile f(t.paths().preferencesPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\x01\x02 not json");
        f.close();
        t.restart();
        const QStringList notices = t.ctx().takeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(QStringLiteral("could not be read")));
        QVERIFY(t.ctx().takeNotices().isEmpty());
        QCOMPARE(t.ctx().prefs().get(pref::darkModeEnable), std::optional<bool>(true)); // defaults again
    }

    void closingTheWindowEndsTheProgramWithADialogOpen()
    {
        MainAppWindow window;
        window.show();
        auto* dialog = new QDialog(&window);
        dialog->setModal(true);
        QTimer::singleShot(0, &window, [&] {
            dialog->open();
            QTimer::singleShot(50, &window, [&] { window.close(); });
        });
        bool timedOut = false;
        QTimer::singleShot(5000, &window, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
