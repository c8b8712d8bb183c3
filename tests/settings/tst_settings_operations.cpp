// The settings page's writes, called directly: what each stores, what it posts, what it refuses.

#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "settings/SettingsOperations.h"
#include "support/TestContext.h"
#include "theme/Theme.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

// A player that loads any readable file except those that start with "not a sound".
class PickyAlarm final : public AlarmPlayer {
public:
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    void setLooping(bool) override { }
    // Runs done before returning, so an answer arrives within the call itself. The path is
    // recorded before the file is judged: source() names a refused file too, until another path is
    // set.
    void setSource(const QString& path, std::function<void(Status)> done = {}) override
    {
        m_source = path;
        QFile file(path);
        // Eleven bytes are exactly the length of "not a sound", so longer content is not read
        // further. A missing file fails to open and the && skips the read; a shorter one, such as
        // "RIFF", simply does not match and counts as playable.
        const bool playable = file.open(QIODevice::ReadOnly) && !file.read(11).startsWith("not a sound");
        // The callback defaults to an empty function, and calling that would throw; the alarm test
        // sets its old sound without one.
        if (done)
            done(playable ? Status() : Status::failure(QStringLiteral("Could not determine type of stream.")));
    }
    QString source() const override { return m_source; }
    void ring() override { m_ringing = true; }
    void stop() override { m_ringing = false; }
    bool isRinging() const override { return m_ringing; }

private:
    double m_volume = 1.0;
    QString m_source;
    bool m_ringing = false;
};

// Hands the path back so that creating a file and naming it fit in one expression. A short write
// counts as a failure, and qFatal ends the whole run, since tests on a half-written file would
// mean nothing. Empty content passes (0 bytes written, size 0) and leaves an empty file.
QString writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The player is made inside the lambda, so each context set up with it gets a new one, owned by
// its options.
TestContext::Setup pickyAlarm()
{
    return [](Assembly::Options& o) { o.alarm = std::make_unique<PickyAlarm>(); };
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a _data partner once
// per row of its table. Tests that touch preferences build their own TestContext inside the slot,
// so rows do not see each other's writes.
class TestSettingsOperations : public QObject {
    Q_OBJECT

private slots:
    void themeToggleStoresAndPostsFalse();
    void colorIsStoredInTheOrderTheThemeReadsIt_data();
    void colorIsStoredInTheOrderTheThemeReadsIt();
    void everyOpacityReadsBackToTheSameAlpha();
    void backgroundNeedsAPicture_data();
    void backgroundNeedsAPicture();
    void removingTheBackgroundAlwaysSucceeds();
    void alarmSoundIsStoredOnlyOnceItLoads_data();
    void alarmSoundIsStoredOnlyOnceItLoads();
    void volumeAndOpacity();
};

void TestSettingsOperations::themeToggleStoresAndPostsFalse()
{
    TestContext t;
    SettingsOperations ops(t.ctx());
    // The spy must exist before the first toggle, as it records only what is emitted while it
    // listens. Each entry is the argument list of one signal: at(1).at(0) is the first argument of
    // the second.
    QSignalSpy posted(&t.ctx().broadcasts(), &Broadcasts::backgroundChanged);
    // The argument is the state before the toggle; the return value and the stored preference are
    // the state after it.
    QCOMPARE(ops.toggleTheme(true), false);
    QCOMPARE(t.ctx().prefs().get(pref::darkModeEnable), std::optional<bool>(false));
    QCOMPARE(ops.toggleTheme(false), true);
    QCOMPARE(t.ctx().prefs().get(pref::darkModeEnable), std::optional<bool>(true));
    QCOMPARE(posted.size(), 2);
    // The posted value is false in both directions, so it does not carry the new theme state.
    // Background changes post true instead.
    QCOMPARE(posted.at(0).at(0).toBool(), false);
    QCOMPARE(posted.at(1).at(0).toBool(), false);
}

void TestSettingsOperations::colorIsStoredInTheOrderTheThemeReadsIt_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QStringList>("texts");
    // 0x3F, 0x51 and 0xB5 are 63, 81 and 181. A QColor built from one number is opaque whatever
    // its top byte, hence the "1.0".
    QTest::newRow("indigo 500") << QColor(0x3F51B5) << QStringList {"63", "81", "181", "1.0"};
    QTest::newRow("red A700") << QColor(0xD50000) << QStringList {"213", "0", "0", "1.0"};
    // 127 / 255 = 0.4980392156862745, stored unrounded so that the alpha can be recovered.
    QTest::newRow("half-transparent blue")
        << QColor(0, 0, 255, 127) << QStringList {"0", "0", "255", "0.4980392156862745"};
    QTest::newRow("transparent") << QColor(10, 20, 30, 0) << QStringList {"10", "20", "30", "0.0"};
}

void TestSettingsOperations::colorIsStoredInTheOrderTheThemeReadsIt()
{
    QFETCH(QColor, color);
    QFETCH(QStringList, texts);
    TestContext t;
    SettingsOperations(t.ctx()).setThemeColor(color);
    QCOMPARE(t.ctx().prefs().get(pref::color), std::optional<QStringList>(texts));
    const Theme theme = Theme::fromPreferences(t.ctx().prefs());
    // Comparing rgba() covers the alpha as well; rgb() would let a lost opacity pass.
    QCOMPARE(theme.primary().rgba(), color.rgba());
    QVERIFY(theme.swatch() == Swatch::single(color));
}

void TestSettingsOperations::everyOpacityReadsBackToTheSameAlpha()
{
    // The opacity is stored as alpha / 255 and read back with the fraction dropped: no alpha may
    // come back one lower (choosing the same colour again would darken it step by step).
    for (int alpha = 0; alpha <= 255; ++alpha) {
        const QColor color(1, 2, 3, alpha);
        // For alpha 127, a product landing just under 127 would be cut to 126. The result is
        // tested before it is dereferenced, because a text list that cannot be read yields no
        // colour.
        const auto back = Theme::colorFromPreference(SettingsOperations::colorTexts(color));
        QVERIFY2(back && back->alpha() == alpha, qPrintable(QString::number(alpha)));
    }
}

void TestSettingsOperations::backgroundNeedsAPicture_data()
{
    QTest::addColumn<QString>("file"); // "" : the picker was cancelled
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("stored");
    QTest::newRow("cancelled") << QString() << "Background not set" << false;
    // The name ends in .png but the content is plain words, so the suffix alone must not be enough
    // to accept it.
    QTest::newRow("not a picture") << "notes.png"
                                   << "Background not set: notes.png is not a picture that can be shown" << false;
    QTest::newRow("missing") << "gone.png"
                             << "Background not set: gone.png is not a picture that can be shown" << false;
    QTest::newRow("picture") << "wall.png"
                             << "Background Image is set" << true;
}

void TestSettingsOperations::backgroundNeedsAPicture()
{
    QFETCH(QString, file);
    QFETCH(QString, toast);
    QFETCH(bool, stored);
    TestContext t;
    // This file is empty and no picture itself; it only provides a path that a refused choice must
    // leave in place.
    const QString previous = writeFile(t.dir() + "/before.png", {});
    t.ctx().prefs().set(pref::backgroundImagePath, previous);
    writeFile(t.dir() + "/notes.png", "just some words");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(t.dir() + "/wall.png"));

    QSignalSpy posted(&t.ctx().broadcasts(), &Broadcasts::backgroundChanged);
    // The cancelled row's null QString counts as empty and becomes nullopt, not the bare folder
    // path.
    const std::optional<QString> picked = file.isEmpty() ? std::nullopt : std::optional(t.dir() + "/" + file);
    const Outcome outcome = SettingsOperations(t.ctx()).setBackground(picked);
    QCOMPARE(outcome.message, toast);
    QCOMPARE(outcome.ok(), stored);
    // The fallback is an empty string, so a refusal that erased the key would fail here rather
    // than look like the old path.
    QCOMPARE(t.ctx().prefs().get(pref::backgroundImagePath, QString()), stored ? *picked : previous);
    QCOMPARE(posted.size(), stored ? 1 : 0);
    if (stored)
        QCOMPARE(posted.at(0).at(0).toBool(), true);
}

void TestSettingsOperations::removingTheBackgroundAlwaysSucceeds()
{
    TestContext t;
    SettingsOperations ops(t.ctx());
    QSignalSpy posted(&t.ctx().broadcasts(), &Broadcasts::backgroundChanged);
    // Written straight to the preferences while the spy already listens: the count of 2 below also
    // shows that this write posts nothing. The picture is not created by this test, as removal
    // must not depend on it.
    t.ctx().prefs().set(pref::backgroundImagePath, t.dir() + "/wall.png");
    for (int round = 0; round < 2; ++round) { // set, then already removed
        const Outcome outcome = ops.removeBackground();
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.message, "Background Image Removed");
        // Asks for the key itself, so storing an empty path would not count as removed.
        QVERIFY(!t.ctx().prefs().contains("backgroundImagePath"));
    }
    // The second round posts as well, although there was nothing left to remove.
    QCOMPARE(posted.size(), 2);
    QCOMPARE(posted.at(1).at(0).toBool(), true);
}

void TestSettingsOperations::alarmSoundIsStoredOnlyOnceItLoads_data()
{
    QTest::addColumn<QString>("file"); // "" : the picker was cancelled
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("stored");
    QTest::newRow("cancelled") << QString() << "Audio not set" << false;
    // The player above gives one and the same failure for a missing and an unplayable file, so the
    // two different messages cannot come from its status.
    QTest::newRow("missing") << "gone.mp3"
                             << "Audio not set: gone.mp3 cannot be read" << false;
    QTest::newRow("unplayable") << "text.mp3"
                                << "Audio not set: text.mp3 cannot be played" << false;
    QTest::newRow("sound") << "bell.ogg"
                           << "Audio is set" << true;
}

void TestSettingsOperations::alarmSoundIsStoredOnlyOnceItLoads()
{
    QFETCH(QString, file);
    QFETCH(QString, toast);
    QFETCH(bool, stored);
    TestContext t(at(2026, 12, 16, 14, 3, 7), pickyAlarm());
    const QString previous = writeFile(t.dir() + "/old.wav", "RIFF");
    // Preference and player both start on the old sound, so a refusal that moves either of them is
    // noticed.
    t.ctx().prefs().set(pref::audioPath, previous);
    t.ctx().alarm().setSource(previous);
    writeFile(t.dir() + "/text.mp3", "not a sound at all");
    writeFile(t.dir() + "/bell.ogg", "OggS");

    // Declared ahead of the call because the callback writes to it by reference; it stays empty
    // until the answer has come.
    std::optional<Outcome> outcome;
    const std::optional<QString> picked = file.isEmpty() ? std::nullopt : std::optional(t.dir() + "/" + file);
    SettingsOperations(t.ctx()).setAlarmSound(picked, [&outcome](Outcome o) { outcome = o; });
    // Waits with the event loop running, so the test holds whether the answer comes within the
    // call or later.
    QTRY_VERIFY(outcome.has_value());
    QCOMPARE(outcome->message, toast);
    QCOMPARE(outcome->ok(), stored);
    const QString expected = stored ? *picked : previous;
    QCOMPARE(t.ctx().prefs().get(pref::audioPath, QString()), expected);
    // A sound that failed leaves the player on the sound it had; none is played.
    QCOMPARE(t.ctx().alarm().source(), expected);
    QVERIFY(!t.ctx().alarm().isRinging());
}

void TestSettingsOperations::volumeAndOpacity()
{
    TestContext t;
    SettingsOperations ops(t.ctx());
    // Clears the opacity so that the next reads show the value used when none is stored.
    t.ctx().prefs().remove(pref::backgroundOpacity);
    QCOMPARE(ops.storedVolume(), 1.0);
    QCOMPARE(ops.storedBackgroundOpacity(), 1.0);

    QSignalSpy posted(&t.ctx().broadcasts(), &Broadcasts::backgroundChanged);
    ops.setVolume(0.25);
    QCOMPARE(t.ctx().alarm().volume(), 0.25);
    QCOMPARE(t.ctx().prefs().get(pref::volume), std::optional<double>(0.25));
    // A volume change reaches the player and the preferences but posts nothing; the opacity change
    // below posts once.
    QCOMPARE(posted.size(), 0);
    ops.setBackgroundOpacity(0.4);
    QCOMPARE(t.ctx().prefs().get(pref::backgroundOpacity), std::optional<double>(0.4));
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.at(0).at(0).toBool(), true);

    // Rung directly on the player, so that stopAlarm() has something to stop.
    t.ctx().alarm().ring();
    ops.stopAlarm();
    QVERIFY(!t.ctx().alarm().isRinging());
    ops.stopAlarm(); // nothing rings: still fine
    QVERIFY(!t.ctx().alarm().isRinging());
}

// Supplies main() with the application object that the event loop needs. The .moc include has to
// follow the class, since its Q_OBJECT code is generated from this source file.
QTEST_MAIN(TestSettingsOperations)
#include "tst_settings_operations.moc"
