// The settings page and its colour picker driven through their real widgets, headless.

#include "BuildSettings.h"
#include "play/screens/HomeScreen.h"
#include "prefs/Preferences.h"
#include "settings/ColorDialog.h"
#include "settings/ColorPicker.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsRow.h"
#include "shell/AppRoot.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "support/AppHarness.h"
#include "support/GuiHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/TestContext.h"
#include "widgets/FileDialogs.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

// A test context whose file pickers answer from `dialogs` (which follows every restart).
TestContext::Setup scripted(ScriptedDialogs*& dialogs)
{
    // The lambda holds a reference to the caller's pointer and sets it each time a context is set
    // up. The pointer variable must therefore outlive the context, and a copy of its value goes
    // stale after a restart.
    return [&dialogs](Assembly::Options& o) {
        auto d = std::make_unique<ScriptedDialogs>();
        // The raw pointer is taken before the move, which leaves d empty. The options own the
        // object from then on.
        dialogs = d.get();
        o.dialogs = std::move(d);
    };
}

// Shows a settings page on its own, without a navigator or home screen. The page has no parent, so
// the caller owns it; declared after the context, it is destroyed first, while the context it uses
// still exists.
std::unique_ptr<SettingsPage> showPage(TestContext& t, SettingsPage::VersionSource version = {})
{
    auto page = std::make_unique<SettingsPage>(t.ctx(), nullptr, std::move(version));
    page->resize(1280, 800);
    page->show();
    // A window that is not exposed in time gives only a warning; the test goes on, and its own
    // checks decide.
    if (!QTest::qWaitForWindowExposed(page.get()))
        qWarning("The page was not exposed");
    return page;
}

// Opens the settings the way the program does, through the navigator. The result is null if
// another page ended up on top, which is why callers check it before use.
SettingsPage* openSettings(AppHarness& h)
{
    selectEntry(h.ctx(), nav::settings);
    // Waits for the page change to finish, so that currentPage() is not asked halfway through it.
    waitForTransitions(h.navigator());
    return qobject_cast<SettingsPage*>(h.navigator().currentPage());
}

// Finds a button by its accessible name, matched exactly. It returns null when the palette or
// shade row in question has no such colour, so the caller has to pass the list that is showing
// now.
QAbstractButton* swatch(const QList<QAbstractButton*>& buttons, const QString& name)
{
    for (QAbstractButton* b : buttons)
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

// Keeps the order of the buttons, so comparing the result checks their sequence as well as their
// names.
QStringList names(const QList<QAbstractButton*>& buttons)
{
    QStringList out;
    for (QAbstractButton* b : buttons)
        out << b->accessibleName();
    return out;
}

} // namespace

class TestSettingsGui : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void rowsAreInOrder();
    void theLoginStartRowTurnsTheStartOnAndOff();
    void themeToggleRebuildsTheInterface();
    void chosenColorSurvivesARestart();
    void cancelledChoicesChangeNothing();
    void choicesReachTheHomeScreenAndTheAlarm();
    void slidersStoreOnlyOnRelease();
    void footerShowsTheVersionOnceKnown();
    void pickerIsKeyboardOperableAndNamed();
    void filePickersOfferTheirKinds();
};

// QtTest calls this after each test, also after a failed one. A dialog left open could otherwise
// be found by a later test that looks for one by name.
void TestSettingsGui::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            delete w;
}

void TestSettingsGui::rowsAreInOrder()
{
    TestContext t;
    auto page = showPage(t);
    // An empty description means that the row shows none, and an empty button text marks a row
    // with a slider instead of a button.
    struct Row {
        QString title, description, button;
    };
    const QList<Row> expected = {
        {"Theme", "Toggle Theme", "Light"}, // the dark theme is on at first start
        {"Color", "", "Set Color"},
        {"Alarm", "Set an alarm sound", "Set Alarm"},
        {"Background Image", "Set/Change Background Image", "Set Background"},
        {"Background Image", "Remove Background Image", "Remove Image"},
        {"Stop Alarm", "Force Stop Alarm", "Stop Alarm"},
        {"Alarm Volume", "This is the application volume not system volume", ""},
        {"Background Image Opacity", "Set the background image opacity NOTE: Home Screen Only", ""},
        {"Check For Update", "Fetch the latest Update and Install", "Update App"},
        {"Start when I log in", "Open Velmo Core when you log in to this computer", "Turn On"},
    };
    // Checked before the loop, which indexes the page's rows by the expected count.
    QCOMPARE(page->rows().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SettingsRow* row = page->rows().at(i);
        QCOMPARE(row->title(), expected[i].title);
        auto* description = row->findChild<QLabel*>("settingDescription");
        // A row without the label and one with an empty label both count as having no description.
        QCOMPARE(description ? description->text() : QString(), expected[i].description);
        QCOMPARE(row->button() ? row->button()->text() : QString(), expected[i].button);
        // Ties the two kinds together: a slider must be there exactly when no button text is
        // expected, as for the volume and the opacity.
        QCOMPARE(row->slider() != nullptr, expected[i].button.isEmpty());
    }
    QCOMPARE(find<QLabel>(page.get(), "settingsHeading")->text(), "Settings");
    QCOMPARE(find<QLabel>(page.get(), "versionTitle")->text(), "Version");
    QVERIFY(!find<QLabel>(page.get(), "makerNotice")->text().isEmpty());
    // Dark theme: the logo behind the list.
    QVERIFY(page->logo()->isVisible());
    QVERIFY(!page->logo()->pixmap().isNull());

    // Without the update check in this build, "Update App" answers as for no network.
    click(page->row("updateRow")->button());
    QDialog* failed = waitForDialog("updateFailedDialog");
    QVERIFY(failed);
    QCOMPARE(find<QLabel>(failed, "updateMessage")->text(), "No Internet Access");
}

// The row writes the user's autostart entry and says so; pressed again, it removes it.
void TestSettingsGui::theLoginStartRowTurnsTheStartOnAndOff()
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Points the configuration folder at a temporary one before the context and the page exist, so
    // the test does not touch the autostart entry of whoever runs it.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Runs on every way out, including the early return of a failed check. Being declared before
    // the context and the page, it puts the variable back only after both are gone.
    const auto restore = qScopeGuard([&saved] { qputenv("XDG_CONFIG_HOME", saved); });
    const QString entry = config.filePath("autostart/velmo-core.desktop");
    TestContext t;
    auto page = showPage(t);
    QPushButton* button = page->row("loginStartRow")->button();
    QCOMPARE(button->objectName(), "loginStartButton");
    // The fresh folder holds no entry, so the start is off and the button offers to turn it on.
    QCOMPARE(button->text(), "Turn On");

    click(button);
    QVERIFY(QFile::exists(entry));
    QCOMPARE(button->text(), "Turn Off");
    QVERIFY(waitForToast("success", "Velmo Core will start when you log in"));

    // The same button does both jobs: its text names what the next press will do, and the file on
    // disk shows what the last one did.
    click(button);
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(button->text(), "Turn On");
}

void TestSettingsGui::themeToggleRebuildsTheInterface()
{
    TestContext t;
    // Set before the harness builds the interface, which therefore comes up in the light theme.
    t.ctx().prefs().set(pref::darkModeEnable, false);
    AppHarness h(t);
    QVERIFY(!h.root().theme().dark());
    // A QPointer turns null when its widget is deleted, which is how the test later sees that the
    // old home screen is gone.
    QPointer<HomeScreen> home = qobject_cast<HomeScreen*>(h.navigator().entryWidget(0));
    QVERIFY(home && !home->darkMode());
    SettingsPage* page = openSettings(h);
    QVERIFY(page);
    QVERIFY(!page->logo()->isVisible());
    QPushButton* button = page->row("themeRow")->button();
    // The text names the theme that a press leads to, so it reads "Dark" while the light theme is
    // on.
    QCOMPARE(button->text(), "Dark");

    // The spy has to exist before the click, or a signal sent early would be missed.
    QSignalSpy restarted(&h.root(), &AppRoot::restarted);
    click(button);
    // The old page is still in use here, so the rebuild must not happen inside the click. It
    // follows once the event loop runs, in the wait below.
    QCOMPARE(button->text(), "Light");
    QVERIFY(home && home->darkMode()); // told before the rebuild
    QVERIFY(restarted.wait(5000));
    QCOMPARE(t.ctx().prefs().get(pref::darkModeEnable), std::optional<bool>(true));
    QVERIFY(h.root().theme().dark());
    // After the rebuild only the home screen is on the stack; the settings page that asked for the
    // change is not opened again.
    QCOMPARE(stackOf(h.ctx()), QStringList {QString(route::home)});
    QTRY_VERIFY(!home); // every page was built anew

    // The earlier pointer belongs to a page that went with the rebuild, so the page is opened
    // again and the pointer replaced.
    page = openSettings(h);
    QVERIFY(page && page->darkTheme());
    QCOMPARE(page->row("themeRow")->button()->text(), "Light");
    QVERIFY(page->logo()->isVisible());
}

void TestSettingsGui::chosenColorSurvivesARestart()
{
    TestContext t;
    {
        // The block ends the first interface before the context is restarted beneath it.
        AppHarness h(t);
        SettingsPage* page = openSettings(h);
        QVERIFY(page);
        click(page->row("colorRow")->button());
        auto* dialog = qobject_cast<ColorDialog*>(waitForDialog("colorDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), "Set Color");
        ColorPicker* picker = dialog->picker();
        QCOMPARE(picker->colorName(), "Light Green 500"); // the built-in theme colour
        click(swatch(picker->colorButtons(), "Indigo 500"));
        // The shade row follows the chosen colour, so "Indigo 700" can be found only after Indigo
        // has been clicked.
        click(swatch(picker->shadeButtons(), "Indigo 700"));
        QSignalSpy restarted(&h.root(), &AppRoot::restarted);
        click(find<QPushButton>(dialog, "setColorButton"));
        QVERIFY(waitForToast("info", "Theme Color has been Changed"));
        QVERIFY(restarted.wait(5000));
        QCOMPARE(h.root().theme().primary(), QColor(0x303F9F));
        // The colour is stored as decimal texts: 0x303F9F splits into 0x30 = 48, 0x3F = 63 and
        // 0x9F = 159, followed by "1.0".
        QCOMPARE(t.ctx().prefs().get(pref::color), std::optional<QStringList>({"48", "63", "159", "1.0"}));
    }
    t.restart(); // the program starts again over the same folders
    AppHarness h(t);
    QCOMPARE(h.root().theme().primary(), QColor(0x303F9F));
    SettingsPage* page = openSettings(h);
    QVERIFY(page);
    ColorDialog* dialog = page->openColorDialog();
    // Only the numbers were stored, so the picker has to find the name again from the colour
    // value.
    QCOMPARE(dialog->picker()->colorName(), "Indigo 700");
}

void TestSettingsGui::cancelledChoicesChangeNothing()
{
    ScriptedDialogs* dialogs = nullptr;
    TestContext t(at(2026, 12, 16, 14, 3, 7), scripted(dialogs));
    auto page = showPage(t);
    // Noted beforehand, so the later comparison shows that a cancelled choice leaves the alarm
    // with the sound it had.
    const QString sourceBefore = t.ctx().alarm().source();
    QSignalSpy posted(&t.ctx().broadcasts(), &Broadcasts::backgroundChanged);

    // No answer has been queued in the scripted dialogs, so the file picker returns as if the user
    // had cancelled it.
    click(page->row("alarmRow")->button());
    QVERIFY(waitForToast("error", "Audio not set"));
    click(page->row("setBackgroundRow")->button());
    QVERIFY(waitForToast("error", "Background not set"));
    // The list records each request in order, which shows that each button opened a picker, and
    // one for the right kind of file.
    QVERIFY(dialogs->asked == (QList<FileKind> {FileKind::Audio, FileKind::Image}));
    QVERIFY(!t.ctx().prefs().contains("audioPath"));
    QVERIFY(!t.ctx().prefs().contains("backgroundImagePath"));
    QCOMPARE(t.ctx().alarm().source(), sourceBefore);
    // The home screen learns of a new background through this signal, so a cancelled choice must
    // not send it.
    QCOMPARE(posted.size(), 0);

    // The colour dialog's "cancel" writes nothing either.
    ColorDialog* dialog = page->openColorDialog();
    QTRY_VERIFY(dialog->isVisible());
    click(swatch(dialog->picker()->colorButtons(), "Red 500"));
    click(find<QPushButton>(dialog, "cancelButton"));
    // Looks without waiting and is repeated by QTRY_VERIFY until the dialog has closed.
    QTRY_VERIFY(!waitForDialog("colorDialog", 0));
    QVERIFY(!t.ctx().prefs().contains("color"));
}

void TestSettingsGui::choicesReachTheHomeScreenAndTheAlarm()
{
    ScriptedDialogs* dialogs = nullptr;
    TestContext t(at(2026, 12, 16, 14, 3, 7), scripted(dialogs));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString wall = t.dir() + "/wall.png";
    // A real picture is saved, since the home screen is later asked whether it shows the
    // background.
    QVERIFY(picture.save(wall));
    AppHarness h(t);
    // Entry 0 is the bottom of the stack. The home screen stays alive there under the settings
    // page, so it can be checked without going back.
    auto* home = qobject_cast<HomeScreen*>(h.navigator().entryWidget(0));
    QVERIFY(home && !home->showsBackground());
    SettingsPage* page = openSettings(h);
    QVERIFY(page);

    // Queued before the click, because the picker takes its answer during the click.
    dialogs->answers << wall;
    click(page->row("setBackgroundRow")->button());
    QVERIFY(waitForToast("success", "Background Image is set"));
    QCOMPARE(t.ctx().prefs().get(pref::backgroundImagePath, QString()), wall);
    QVERIFY(home->showsBackground());

    QSlider* opacity = page->row("opacityRow")->slider();
    // Pressing, moving and letting go make up a drag, and the value counts only at the release.
    // Half of the maximum gives an opacity of 0.5.
    opacity->setSliderDown(true);
    opacity->setSliderPosition(opacity->maximum() / 2);
    opacity->setSliderDown(false);
    QCOMPARE(home->backgroundOpacity(), 0.5);

    click(page->row("removeBackgroundRow")->button());
    QVERIFY(waitForToast("success", "Background Image Removed"));
    QVERIFY(!home->showsBackground());

    // The alarm has to be ringing first, or the check after the click would pass without the
    // button doing anything.
    t.ctx().alarm().ring();
    click(page->row("stopAlarmRow")->button());
    QVERIFY(!t.ctx().alarm().isRinging());
}

void TestSettingsGui::slidersStoreOnlyOnRelease()
{
    TestContext t;
    // The first-run defaults store an opacity but no volume. Removing it lets both sliders start
    // with nothing stored, as the loop expects.
    t.ctx().prefs().remove(pref::backgroundOpacity);
    auto page = showPage(t);
    QSignalSpy posted(&t.ctx().broadcasts(), &Broadcasts::backgroundChanged);
    // Pairs a row with the preference its slider writes, so the same steps run for both.
    struct Case {
        const char* row;
        PrefKey<double> key;
    };
    for (const Case& c : {Case {"volumeRow", pref::volume}, Case {"opacityRow", pref::backgroundOpacity}}) {
        SettingsRow* row = page->row(QString::fromLatin1(c.row));
        QSlider* slider = row->slider();
        QCOMPARE(row->value(), 1.0); // nothing stored yet
        slider->setSliderDown(true);
        // Two moves within one drag: the label must follow to 0.20, while the preference stays
        // missing until the release.
        slider->setSliderPosition(slider->maximum() * 3 / 10);
        slider->setSliderPosition(slider->maximum() * 2 / 10);
        QCOMPARE(row->findChild<QLabel*>("sliderValue")->text(), "0.20");
        QVERIFY2(!t.ctx().prefs().get(c.key), c.row);
        slider->setSliderDown(false);
        QCOMPARE(t.ctx().prefs().get(c.key), std::optional<double>(0.2));
        // The keyboard has no drag: each step counts at once.
        slider->setFocus();
        // One step is worth 0.01, so the 0.20 left by the drag becomes 0.21 and is stored without
        // a release.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(t.ctx().prefs().get(c.key), std::optional<double>(0.21));
    }
    QCOMPARE(t.ctx().alarm().volume(), 0.21);
    // The opacity was stored twice, once at the release and once by the key, which makes two
    // signals.
    QCOMPARE(posted.size(), 2); // one per stored opacity, none for the volume
}

void TestSettingsGui::footerShowsTheVersionOnceKnown()
{
    // The build's version text reads as one decimal number in its first five characters.
    const QString text = QString::fromLatin1(build::kVersionText);
    const QStringList parts = QString::fromLatin1(build::kVersion).split('.');
    QCOMPARE(parts.size(), 3);
    bool ok = false;
    // For a version 2.3.4 the right side is 2 + (3 * 10 + 4) / 1000 = 2.034, so the text has to
    // start with "2.034".
    QCOMPARE(text.left(5).toDouble(&ok), parts[0].toInt() + (parts[1].toInt() * 10 + parts[2].toInt()) / 1000.0);
    QVERIFY(ok);

    TestContext t;
    QString known;
    // The page calls this source again later, so known has to outlive the page and is declared
    // before it.
    auto page = showPage(t, [&known] { return known; });
    // After more than a second without an answer the footer must still be empty. When the answer
    // then comes, the page has to pick it up by itself, so it must go on asking.
    QTest::qWait(1100);
    QCOMPARE(page->versionText(), QString());
    known = text;
    QTRY_COMPARE_WITH_TIMEOUT(page->versionText(), text, 3000);
}

void TestSettingsGui::pickerIsKeyboardOperableAndNamed()
{
    ColorPicker picker(QColor(0x8BC34A));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(find<QLabel>(&picker, "colorHeading")->text(), "Select color");
    QCOMPARE(find<QLabel>(&picker, "shadeHeading")->text(), "Select color shade");
    QVERIFY(picker.currentPalette() == ColorPicker::Palette::Primary);
    // The palette's size, with the first and last names below, pins down its extent; the shade
    // names are compared in full.
    QCOMPARE(picker.colorButtons().size(), 19);
    QCOMPARE(picker.colorButtons().first()->accessibleName(), "Red 500");
    QCOMPARE(picker.colorButtons().last()->accessibleName(), "Blue Grey 500");
    QCOMPARE(names(picker.shadeButtons()),
        QStringList({"Light Green 50", "Light Green 100", "Light Green 200", "Light Green 300", "Light Green 400",
            "Light Green 500", "Light Green 600", "Light Green 700", "Light Green 800", "Light Green 900"}));
    QVERIFY(swatch(picker.shadeButtons(), "Light Green 500")->isChecked());

    // Arrows walk the grid (ten to a row), Space chooses.
    QSignalSpy changed(&picker, &ColorPicker::colorChanged);
    QAbstractButton* indigo = swatch(picker.colorButtons(), "Indigo 500");
    indigo->setFocus();
    QTest::keyClick(indigo, Qt::Key_Right);
    // Blue is at position 5, counted from 0. One row down is position 15, which is Deep Orange,
    // and Up leads back to Blue.
    QCOMPARE(picker.focusWidget()->accessibleName(), "Blue 500");
    QTest::keyClick(picker.focusWidget(), Qt::Key_Down);
    QCOMPARE(picker.focusWidget()->accessibleName(), "Deep Orange 500");
    QTest::keyClick(picker.focusWidget(), Qt::Key_Up);
    QTest::keyClick(picker.focusWidget(), Qt::Key_Space);
    QCOMPARE(picker.colorName(), "Blue 500");
    QCOMPARE(picker.color(), QColor(0x2196F3));
    // Enter on a shade chooses it.
    QAbstractButton* shade = swatch(picker.shadeButtons(), "Blue 800");
    QTRY_VERIFY(shade->isVisible()); // the new row of shades shows on the next turn of the event loop
    shade->setFocus();
    QTest::keyClick(shade, Qt::Key_Left);
    QCOMPARE(picker.focusWidget()->accessibleName(), "Blue 700");
    QTest::keyClick(picker.focusWidget(), Qt::Key_Return);
    QCOMPARE(picker.colorName(), "Blue 700");
    // One signal for Space and one for Return; moving the focus with the arrows sends none.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).value<QColor>(), QColor(0x1976D2));

    // The accent colours: sixteen, each with its four shades; a colour of theirs starts there.
    click(find<QPushButton>(&picker, "accentTab"));
    // The tab replaces the colour buttons, so the list is fetched again and not kept from before.
    QCOMPARE(picker.colorButtons().size(), 16);
    QCOMPARE(picker.colorButtons().first()->accessibleName(), "Red A200");
    QCOMPARE(picker.color(), QColor(0x1976D2)); // switching palettes chooses nothing
    // Assistive technology's toggle action works the tabs and swatches as a click does.
    QVERIFY(toggleAccessibly(find<QPushButton>(&picker, "primaryTab")));
    QVERIFY(picker.currentPalette() == ColorPicker::Palette::Primary);
    QCOMPARE(picker.colorButtons().size(), 19);
    QVERIFY(find<QPushButton>(&picker, "primaryTab")->isChecked());
    QVERIFY(!find<QPushButton>(&picker, "accentTab")->isChecked());
    QVERIFY(toggleAccessibly(swatch(picker.colorButtons(), "Red 500")));
    QCOMPARE(picker.colorName(), "Red 500");
    QVERIFY(swatch(picker.colorButtons(), "Red 500")->isChecked());
    QVERIFY(toggleAccessibly(swatch(picker.shadeButtons(), "Red 700")));
    QCOMPARE(picker.colorName(), "Red 700");
    QVERIFY(swatch(picker.shadeButtons(), "Red 700")->isChecked());
    QVERIFY(!swatch(picker.shadeButtons(), "Red 500")->isChecked());
    // The two choices of red add two signals to the earlier two. Switching to the accent palette
    // and back added none.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(accessibleNameOf(find<QLabel>(&picker, "chosenColorName")), "Red 700");
    // This colour exists only among the accents, so the picker has to open on that palette, with
    // the shade row of its hue.
    ColorPicker accent(QColor(0x304FFE));
    QVERIFY(accent.currentPalette() == ColorPicker::Palette::Accent);
    QCOMPARE(names(accent.shadeButtons()), QStringList({"Indigo A100", "Indigo A200", "Indigo A400", "Indigo A700"}));
    QCOMPARE(accent.colorName(), "Indigo A700");
}

void TestSettingsGui::filePickersOfferTheirKinds()
{
    // The filter is compared as a whole, so a change to the label, the set of endings or their
    // order fails here. No dialog has to be opened for it.
    QCOMPARE(FileDialogs::nameFilters(FileKind::Audio), QStringList {"Audio (*.aac *.mid *.midi *.mp3 *.ogg *.wav)"});
    const QStringList images = FileDialogs::nameFilters(FileKind::Image);
    // One filter must cover the picture types together, so the user need not switch between
    // filters to find a file.
    QCOMPARE(images.size(), 1);
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif"})
        QVERIFY2(images.first().contains(QLatin1String(pattern)), pattern);
}

// Unlike the guiless variant, this creates an application with GUI support, which widgets need
// before the first of them is built.
QTEST_MAIN(TestSettingsGui)
#include "tst_settings_gui.moc"
