/*
 * Plays sounds through the real player and checks loading, looping, stopping, the change to the
 * default sound and the report of a failed ring. Loading ends in the event loop, so the tests wait
 * for a callback or for the source to change before they go on. All of them share one temporary
 * folder, into which the default sound is installed.
 */
#include "play/QtAlarmPlayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

// The alarm player against the real media backend (GStreamer falls back to a null sink without an
// audio device), with the shipped sound.
class TestAlarm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void shippedSoundLoadsRingsAndStops()
    {
        const QString sound = installDefaultAlarmSound(m_dir.path());
        QVERIFY(QFile::exists(sound));
        QtAlarmPlayer player;
        // Volume zero keeps the test silent while playback still runs.
        player.setVolume(0.0);
        player.setLooping(true);
        std::optional<Status> loaded;
        // The callback writes to a local variable, so `loaded` has to live until the answer has
        // come.
        player.setSource(sound, [&](Status s) { loaded = s; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 6000);
        QVERIFY2(loaded->ok(), qPrintable(loaded->error()));
        QCOMPARE(player.source(), sound);

        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        player.ring();
        QVERIFY(player.isRinging());
        QTest::qWait(2500); // longer than the sound: it loops, still ringing
        QVERIFY(player.isRinging());
        QCOMPARE(failed.count(), 0);
        player.stop();
        QVERIFY(!player.isRinging());
        player.ring(); // rings again from the start
        QVERIFY(player.isRinging());
        player.stop();
    }

    void unplayableSourcesFallBackToTheDefault_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no path") << QString();
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("gone.mp3"));
        // Only a file name: the test turns it into a path in the folder and writes the text file
        // there. The missing file above is never created.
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
        QtAlarmPlayer player;
        prepareAlarmPlayer(player, 0.0, chosen, fallback);
        // The chosen source may be refused only after an attempt to load it, so the change to the
        // default sound is awaited.
        QTRY_COMPARE_WITH_TIMEOUT(player.source(), fallback, 6000);
        QCOMPARE(player.volume(), 0.0);
        // The spy is in place before the pause, so a ring failure that comes late is counted too.
        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        QTest::qWait(400);
        player.ring();
        QTest::qWait(300);
        QCOMPARE(failed.count(), 0);
        QVERIFY(player.isRinging());
        player.stop();
    }

    void ringingAMissingSourceReportsIt()
    {
        QtAlarmPlayer player;
        QSignalSpy failed(&player, &AlarmPlayer::ringFailed);
        player.setSource(m_dir.filePath(QStringLiteral("gone.mp3")));
        player.ring();
        // No events run between the calls and this check, so the failure has to be signalled
        // directly within them.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!player.isRinging());
    }
};

QTEST_MAIN(TestAlarm)
#include "tst_alarm.moc"
