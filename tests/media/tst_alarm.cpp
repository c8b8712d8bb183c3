#include "media/DeferredAlarmPlayer.h"
#include "media/MediaModule.h"
#include "support/LoadedLibraries.h"

#include <QFile>
#include <QLibrary>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace velmo;

// The program's alarm player with the real media module (Qt Multimedia) and the shipped sound, on
// a machine without a sound server (so without an audio output, wherever the test runs), and
// without a usable module.
class TestAlarm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Whether a media player of the module's `player` is playing (or paused): trying to make sound.
    static bool backendActive(const AlarmPlayer& player)
    {
        const QList<QObject*> children = player.findChildren<QObject*>();
        return std::any_of(children.begin(), children.end(), [](QObject* o) {
            return qstrcmp(o->metaObject()->className(), "QMediaPlayer") == 0
                && o->property("playbackState").toInt() != 0;
        });
    }

private slots:
    void initTestCase()
    {
        // No sound server: read before the media framework loads with the first sound.
        qputenv("PULSE_SERVER", "unix:/nonexistent/velmo-test-no-sound-server");
    }

    // Qt Multimedia (and the media framework it brings) is loaded with the first sound, not before:
    // runs first, while nothing else in this process has asked for a sound.
    void theMediaModuleIsLoadedWithTheFirstSound()
    {
        const QString multimedia = QStringLiteral("libQt6Multimedia.so");
        QVERIFY(!test::isLibraryLoaded(multimedia));
        DeferredAlarmPlayer player;
        player.setVolume(0.0);
        player.setLooping(true);
        player.stop();
        QVERIFY(!test::isLibraryLoaded(multimedia));
        QVERIFY(!test::isLibraryLoaded(QStringLiteral("libvelmo-media.so")));
        player.setSource(installDefaultAlarmSound(m_dir.path()));
        QVERIFY(test::isLibraryLoaded(QStringLiteral("libvelmo-media.so")));
        QVERIFY(test::isLibraryLoaded(multimedia));
    }

    // Without an audio output the alarm cannot be heard: the first ring says so once (the sound
    // itself loaded fine), nothing rings, and later rings neither try again nor say it again.
    void withoutAnAudioOutputTheAlarmSaysSoOnce()
    {
        const QString sound = installDefaultAlarmSound(m_dir.path());
        QVERIFY(QFile::exists(sound));
        DeferredAlarmPlayer player;
        player.setVolume(0.0);
        player.setLooping(true);
        std::optional<Status> loaded;
        player.setSource(sound, [&](Status s) { loaded = s; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 6000);
        QVERIFY2(loaded->ok(), qPrintable(loaded->error()));
        QCOMPARE(player.source(), sound);

        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        QSignalSpy unavailable(&player, &AlarmPlayer::soundUnavailable);
        for (int ring = 0; ring < 3; ++ring) {
            player.ring();
            QVERIFY(!player.isRinging());
            QTest::qWait(300);
        }
        QCOMPARE(unavailable.count(), 1);
        QVERIFY2(unavailable.at(0).at(0).toString().contains(QStringLiteral("audio output")),
            qPrintable(unavailable.at(0).at(0).toString()));
        QCOMPARE(failed.count(), 0);
        player.stop();
        QVERIFY(!player.isRinging());
        // A sound chosen later still loads (and is checked), and still does not ring.
        loaded.reset();
        player.setSource(sound, [&](Status s) { loaded = s; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 6000);
        QVERIFY(loaded->ok());
        player.ring();
        QVERIFY(!player.isRinging());
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(failed.count(), 0);
    }

    // The module's own player stops trying: no media player of it keeps playing into nothing (a
    // looping one keeps the media framework's threads waking and its memory growing).
    void withoutAnAudioOutputThePlayerStopsTrying()
    {
        QLibrary module(QDir(LoadableModule::libraryFolder()).filePath(QString::fromLatin1(kMediaModuleFile)));
        using Create = AlarmPlayer* (*)();
        const auto create = reinterpret_cast<Create>(module.resolve(kCreateAlarmPlayerSymbol));
        QVERIFY2(create, qPrintable(module.errorString()));
        std::unique_ptr<AlarmPlayer> player(create());
        player->setVolume(0.0);
        player->setLooping(true);
        std::optional<Status> loaded;
        player->setSource(installDefaultAlarmSound(m_dir.path()), [&](Status s) { loaded = s; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 6000);
        QVERIFY2(loaded->ok(), qPrintable(loaded->error()));
        QSignalSpy unavailable(player.get(), &AlarmPlayer::soundUnavailable);
        for (int ring = 0; ring < 3; ++ring) {
            player->ring();
            QTest::qWait(500); // a started player would be playing by now
            QVERIFY(!player->isRinging());
            QVERIFY(!backendActive(*player));
        }
        QCOMPARE(unavailable.count(), 1);
    }

    void unplayableSourcesFallBackToTheDefault_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no path") << QString();
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("gone.mp3"));
        QTest::newRow("not audio") << QStringLiteral("notes.txt");
    }
    void unplayableSourcesFallBackToTheDefault()
    {
        QFETCH(QString, chosen);
        if (chosen == QStringLiteral("notes.txt")) {
            chosen = m_dir.filePath(chosen);
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("these are not sounds\n");
        }
        const QString fallback = installDefaultAlarmSound(m_dir.path());
        DeferredAlarmPlayer player;
        prepareAlarmPlayer(player, 0.0, chosen, fallback);
        QTRY_COMPARE_WITH_TIMEOUT(player.source(), fallback, 6000);
        QCOMPARE(player.volume(), 0.0);
        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        QSignalSpy unavailable(&player, &AlarmPlayer::soundUnavailable);
        QTest::qWait(400);
        player.ring();
        QTest::qWait(300);
        // The default sound loaded: the ring fails only for want of an audio output.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(unavailable.count(), 1);
        QVERIFY(!player.isRinging());
        player.stop();
    }

    void ringingAMissingSourceReportsIt()
    {
        DeferredAlarmPlayer player;
        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        player.setSource(m_dir.filePath(QStringLiteral("gone.mp3")));
        player.ring();
        QCOMPARE(failed.count(), 1);
        QVERIFY(!player.isRinging());
    }

    // Start-up sets the sound a moment after the window is up; a time-up before then rings with it,
    // also when the chosen sound fails and the default one is taken (here: tries to, and finds no
    // audio output).
    void aRingBeforeTheFirstSoundRingsWithIt_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the chosen sound") << QString();
        QTest::newRow("the default after a missing one") << m_dir.filePath(QStringLiteral("gone.mp3"));
    }
    void aRingBeforeTheFirstSoundRingsWithIt()
    {
        QFETCH(QString, chosen);
        const QString sound = installDefaultAlarmSound(m_dir.path());
        DeferredAlarmPlayer player;
        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        QSignalSpy unavailable(&player, &AlarmPlayer::soundUnavailable);
        QSignalSpy ringing(&player, &AlarmPlayer::ringingChanged);
        player.ring();
        QVERIFY(player.isRinging());
        prepareAlarmPlayer(player, 0.0, chosen.isEmpty() ? sound : chosen, sound);
        QCOMPARE(player.source(), sound);
        QTRY_COMPARE_WITH_TIMEOUT(unavailable.count(), 1, 6000); // the sound loaded, the ring was tried
        QVERIFY(!player.isRinging());
        QCOMPARE(failed.count(), 0);
        player.stop();
        QVERIFY(!player.isRinging());
        QCOMPARE(ringing.count(), 2);
        QCOMPARE(ringing.at(0).at(0).toBool(), true);
        QCOMPARE(ringing.at(1).at(0).toBool(), false);
    }

    // Without a usable media module nothing rings and every attempt says why; nothing crashes.
    void anUnusableMediaModuleIsReported_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("content"); // written to `module` when not empty
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("libvelmo-media.so")) << QByteArray();
        QTest::newRow("not a library") << m_dir.filePath(QStringLiteral("notes.so")) << QByteArray("not a library\n");
        // A real library without the player's entry: the cipher module beside the program's.
        QTest::newRow("no entry")
            << QDir(LoadableModule::libraryFolder()).filePath(QStringLiteral("libvelmo-cipher.so")) << QByteArray();
    }
    void anUnusableMediaModuleIsReported()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, content);
        if (!content.isEmpty()) {
            QFile f(module);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString sound = installDefaultAlarmSound(m_dir.path());
        DeferredAlarmPlayer player(module);
        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        std::optional<Status> loaded;
        player.setSource(sound, [&](Status s) { loaded = s; });
        QVERIFY(loaded && !loaded->ok());
        QVERIFY2(
            loaded->error().startsWith(QStringLiteral("The sound player cannot start: ")), qPrintable(loaded->error()));
        QVERIFY2(loaded->error().contains(QFileInfo(module).fileName()), qPrintable(loaded->error()));

        player.ring();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), loaded->error());
        QVERIFY(!player.isRinging());

        prepareAlarmPlayer(player, 0.5, sound, sound); // the fallback fails the same way
        QCOMPARE(player.volume(), 0.5);
        player.stop();
        QVERIFY(!player.isRinging());
    }
};

QTEST_MAIN(TestAlarm)
#include "tst_alarm.moc"
