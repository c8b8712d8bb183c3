#include "ScreensFixture.h"
#include "catalogue/AttendantOperations.h"
#include "catalogue/ConsoleOperations.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/FaultHooks.h"
#include "db/LocalDatabase.h"
#include "notify/MessageArea.h"
#include "notify/MessageBar.h"
#include "play/Countdown.h"
#include "play/OwedPortions.h"
#include "play/screens/AddTimeDialog.h"
#include "play/screens/AttendantLoginDialog.h"
#include "play/screens/ConsoleTile.h"
#include "play/screens/HomeScreen.h"
#include "play/screens/PausedTableModel.h"
#include "play/screens/PausedTimePage.h"
#include "play/screens/StartPlayDialog.h"
#include "play/screens/TimeField.h"
#include "play/screens/TimeUpAlert.h"
#include "play/screens/TimeUpHandler.h"
#include "play/screens/UnpauseDialog.h"
#include "prefs/Credentials.h"
#include "prefs/EncryptedStore.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/AppRoot.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "support/GuiHelpers.h"
#include "widgets/LiveTableView.h"
#include "widgets/NamePicker.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;
using namespace std::chrono_literals;

namespace {

QString label(QWidget* root, const QString& name)
{
    return find<QLabel>(root, name)->text();
}

// A running play of `user` on `console` from `start` to `end`, as the desk writes one: not paused,
// not ended, not charged, no extras. Tests change what they are about.
RecordCompanion runningPlay(const QString& user, const QString& console, DateTime start, DateTime end,
    DateTime bought = timeofday::make(1, 0))
{
    RecordCompanion r;
    r.user = user;
    r.console = console;
    r.timeRemaining = r.timePurchased = bought;
    r.startTime = start;
    r.endTime = end;
    r.canDeleteRecord = false;
    r.timer = QStringLiteral("Timer");
    r.timePurchasedList = QString();
    r.multiplayer = r.micSupport = r.timeUp = r.deleted = r.timePaused = r.moneyAdded = false;
    return r;
}

QPushButton* button(QWidget* root, const QString& name)
{
    return find<QPushButton>(root, name);
}

// Collects the areas a widget is asked to paint.
class PaintSpy final : public QObject {
public:
    PaintSpy(QWidget* widget, QRegion& painted) : m_painted(painted) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion& m_painted;
};

TimeUpAlert* waitForAlerts(ScreensFixture& f, int count)
{
    if (!QTest::qWaitFor([&] { return f.services().timeUp().openAlerts().size() == count; }, 3000))
        return nullptr;
    return f.services().timeUp().openAlerts().constLast();
}

// Presses Tab in `window` until `target` has the keyboard focus; false when it never comes.
bool tabTo(QWidget* window, QWidget* target)
{
    if (!target)
        return false;
    for (int i = 0; i < 60 && !target->hasFocus(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
    }
    return target->hasFocus();
}

// Pauses the play on `console` through its tile and the confirmation.
void pauseThroughTile(ScreensFixture& f, const QString& console)
{
    click(button(f.tile(console), QStringLiteral("pauseButton")));
    QDialog* confirm = waitForDialog(QStringLiteral("pauseDialog"));
    QVERIFY(confirm);
    QCOMPARE(label(confirm, QStringLiteral("dialogTitle")), QStringLiteral("Pausing the Time"));
    click(button(confirm, QStringLiteral("confirmButton")));
}

PausedTimePage* openPausedPage(ScreensFixture& f)
{
    f.harness().navigator().push(QString(route::pausedTime));
    waitForTransitions(f.harness().navigator());
    auto* page = qobject_cast<PausedTimePage*>(f.harness().navigator().currentPage());
    if (page)
        (void)QTest::qWaitFor([page] { return page->model()->rowCount() > 0; }, 3000);
    return page;
}

} // namespace

class TestPlayScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { dismissToasts(); }

    // A day at the desk: two plays sold in both modes, a time-up with its charge, extra time that
    // is charged on its own at the next time-up, a stop, and a pause resumed by the attendant.
    void wholeDay()
    {
        ScreensFixture f;
        QVERIFY(f.waitForTiles(0));
        QVERIFY(f.home()->onlineIndicator());

        // Purchased-time mode: the default hour on "PS5 A".
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        ConsoleTile* a = f.tile(QStringLiteral("PS5 A"));
        QCOMPARE(a->countdownText(), QStringLiteral("01:00:00"));
        QCOMPARE(a->endText(), QStringLiteral("at 3:03 PM GMT"));
        QCOMPARE(a->titleText(), QStringLiteral("PS5 A (Guest)"));
        QVERIFY(find<QToolButton>(a, QStringLiteral("deleteButton"))->isVisible());
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Busy"));

        // End-time mode, switched from the dialog: play on "PS5 B" until 18:00.
        click(f.home()->addButton());
        auto* dialog = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(dialog);
        click(button(dialog, QStringLiteral("changeTimerModeButton")));
        QVERIFY(waitForToast(QStringLiteral("info"), QStringLiteral("Set Time Mode Change\nRESET TIME")));
        QCOMPARE(dialog->timeField()->label(), QStringLiteral("Set End Time"));
        QCOMPARE(f.ctx().prefs().get(pref::setTimePurchased, true), false);
        click(button(dialog, QStringLiteral("cancelButton")));
        QTRY_VERIFY(!dialog->isVisible());
        f.startThroughDialog(QStringLiteral("PS5 B"), QTime(18, 0));
        QVERIFY(f.waitForTiles(2));
        ConsoleTile* b = f.tile(QStringLiteral("PS5 B"));
        QCOMPARE(b->countdownText(), QStringLiteral("03:56:53"));
        QCOMPARE(formatDate(f.recordOn(QStringLiteral("PS5 B")).timePurchased, DateFormat::HourMinuteSecond),
            QStringLiteral("03:57:00"));
        // Ordered by end time: "PS5 A" ends first.
        QCOMPARE(f.home()->tiles().first(), a);

        // The countdown runs; at zero the alarm rings, the hour is charged and the alert opens.
        f.advance(30min);
        QCOMPARE(a->countdownText(), QStringLiteral("00:30:00"));
        f.advance(30min);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        QCOMPARE(label(alert, QStringLiteral("timeUpText")), QStringLiteral("Guest on PS5 A, time is up"));
        QCOMPARE(find<QLabel>(alert, QStringLiteral("timeUpText"))->textFormat(), Qt::PlainText); // names as written
        QCOMPARE(f.alarm().rings, 1);
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));

        // Add Extra Time from the alert: the alarm stops and play is extended to 16:03 (the dialog
        // follows the end-time mode chosen above).
        click(button(alert, QStringLiteral("addExtraTimeButton")));
        QVERIFY(!f.alarm().isRinging());
        auto* addTime = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(addTime && addTime->fromAlert());
        QCOMPARE(addTime->timeField()->label(), QStringLiteral("Set End Time"));
        click(addTime->timeField());
        QDialog* timePicker = waitForDialog(QStringLiteral("timePicker"));
        QVERIFY(timePicker);
        timePicker->findChild<QTimeEdit*>(QStringLiteral("timePickerEdit"))->setTime(QTime(16, 3));
        click(button(timePicker, QStringLiteral("timePickerOk")));
        QSignalSpy restarted(&f.harness().root(), &AppRoot::restarted);
        click(button(addTime, QStringLiteral("addButton")));
        QVERIFY(restarted.wait(3000));
        QVERIFY(f.waitForTiles(2));
        QCOMPARE(f.tile(QStringLiteral("PS5 A"))->countdownText(), QStringLiteral("00:59:53"));

        // The next time-up charges the added hour only.
        f.advance(59min + 53s);
        alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        QCOMPARE(f.alarm().rings, 2);
        QCOMPARE(f.dayTotal(), QStringLiteral("22.0"));

        // Stop: the tile goes, the console is free, the finished play is on the records page.
        click(button(alert, QStringLiteral("stopButton")));
        QVERIFY(f.waitForTiles(1));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));
        const RecordData finished = f.recordOn(QStringLiteral("PS5 A"));
        QVERIFY(finished.timeUp);
        QCOMPARE(finished.timeCost, 22.0);

        f.harness().navigator().push(QString(route::records));
        waitForTransitions(f.harness().navigator());
        auto* records = f.harness().navigator().currentPage()->findChild<QTableView*>(QStringLiteral("table"));
        QTRY_COMPARE(records->model()->rowCount(), 2);
        f.harness().navigator().replace(QString(route::sales));
        waitForTransitions(f.harness().navigator());
        auto* sales = f.harness().navigator().currentPage()->findChild<QTableView*>(QStringLiteral("table"));
        QTRY_COMPARE(sales->model()->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < sales->model()->columnCount(); ++c)
            cells << sales->model()->index(0, c).data().toString();
        QVERIFY2(cells.contains(QStringLiteral("GH₵ 22.0")), qPrintable(cells.join(u'|')));
        f.harness().navigator().popToBottom();

        // Pause "PS5 B" with 1:57:00 left (it is 16:03); the pause charges its purchase.
        pauseThroughTile(f, QStringLiteral("PS5 B"));
        QVERIFY(f.waitForTiles(0));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));

        // Resumed on the other PS5 with the attendant's password; the Xbox is not offered.
        AttendantOperations attendants(f.db(), f.ctx().prefs(), f.ctx().encrypted(), f.clock());
        QVERIFY(attendants.add(QStringLiteral("Ama"), QStringLiteral("ama-pass")).ok());
        PausedTimePage* page = openPausedPage(f);
        QVERIFY(page);
        QCOMPARE(page->model()->index(0, PausedTableModel::Remaining).data().toString(), QStringLiteral("01:57:00"));
        UnpauseDialog* unpause = page->openUnpause(0);
        QVERIFY(unpause);
        auto* picker = unpause->findChild<NamePicker*>(QStringLiteral("consolePicker"));
        QVERIFY(ScreensFixture::pick(picker, QStringLiteral("PS5 A")));
        QCOMPARE(picker->comboBox()->findText(QStringLiteral("XB 1")), -1);
        typeText(unpause->passwordField(), QStringLiteral("wrong"));
        click(button(unpause, QStringLiteral("unpauseButton")));
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Wrong Password")));
        QVERIFY(unpause->isVisible());
        unpause->passwordField()->clear();
        typeText(unpause->passwordField(), QStringLiteral("ama-pass"));
        click(button(unpause, QStringLiteral("unpauseButton")));
        QVERIFY(waitForToast(QStringLiteral("success"), QStringLiteral("Time Unpause")));
        QTRY_COMPARE(page->model()->rowCount(), 0);
        f.harness().navigator().popToBottom();
        QVERIFY(f.waitForTiles(1));
        const RecordData resumed = f.recordOn(QStringLiteral("PS5 A"));
        QCOMPARE(resumed.timer, QStringLiteral("Ama"));
        QCOMPARE(f.tile(QStringLiteral("PS5 A"))->countdownText(), QStringLiteral("01:57:00"));
        QVERIFY(!find<QToolButton>(f.tile(QStringLiteral("PS5 A")), QStringLiteral("deleteButton"))->isVisible());

        // Paused again and resumed with the admin PIN, pressing Enter in the field.
        f.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("2468")));
        pauseThroughTile(f, QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(0));
        page = openPausedPage(f);
        unpause = page->openUnpause(0);
        QVERIFY(ScreensFixture::pick(
            unpause->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 B")));
        typeText(unpause->passwordField(), QStringLiteral("2468"));
        QTest::keyClick(unpause->passwordField(), Qt::Key_Return);
        QVERIFY(waitForToast(QStringLiteral("success"), QStringLiteral("Time Unpause")));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Busy"));
        // Charged once for the purchase of "PS5 B" (3:57 -> 4 hours = master_chief 43), nothing more.
        QCOMPARE(f.dayTotal(), QStringLiteral("65.0"));
    }

    void twoTilesEndingTogetherGiveTwoAlertsAndOneSound()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        f.startThroughDialog(QStringLiteral("PS5 B"));
        QVERIFY(f.waitForTiles(2));
        f.advance(1h);
        QVERIFY(waitForAlerts(f, 2));
        QCOMPARE(f.alarm().rings, 2); // the one player, restarted by the second time-up
        QVERIFY(f.alarm().isRinging());
        QCOMPARE(f.dayTotal(), QStringLiteral("22.0"));
        // Either alert silences the alarm for both.
        click(button(f.services().timeUp().openAlerts().first(), QStringLiteral("stopButton")));
        QVERIFY(!f.alarm().isRinging());
        QVERIFY(waitForAlerts(f, 1));
        // Clicking outside does not close an alert.
        TimeUpAlert* left = f.services().timeUp().openAlerts().first();
        QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(left, Qt::Key_Escape);
        QVERIFY(left->isVisible());
    }

    // Without an audio output the alerts still open; that no sound can be played is said once, in
    // the message bar, however many alarms follow.
    void timeUpsWithoutSoundSayItOnce()
    {
        ScreensFixture f;
        f.alarm().noAudioOutput = true;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        f.advance(30min);
        f.startThroughDialog(QStringLiteral("PS5 B"));
        QVERIFY(f.waitForTiles(2));
        int times = 0;
        MessageArea* bars = f.harness().root().messageArea();
        // Reads every bar as it comes (other bars too: the cloud cannot be reached) and puts it away.
        const auto readBars = [&] {
            (void)QTest::qWaitFor(
                [&] {
                    MessageBar* bar = bars->current();
                    if (!bar)
                        return bars->waiting() == 0;
                    if (!bar->property("read").toBool()) {
                        bar->setProperty("read", true);
                        if (bar->text().startsWith(QLatin1String("No sound can be played")))
                            ++times;
                    }
                    bar->dismiss();
                    return false;
                },
                3000);
        };
        f.advance(30min);
        TimeUpAlert* first = waitForAlerts(f, 1);
        QVERIFY(first);
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
        readBars();
        QCOMPARE(times, 1);
        click(button(first, QStringLiteral("stopButton")));
        QTRY_VERIFY(f.services().timeUp().openAlerts().isEmpty());
        f.advance(30min);
        QVERIFY(waitForAlerts(f, 1));
        QCOMPARE(f.alarm().rings, 2);
        QVERIFY(!f.alarm().isRinging());
        readBars();
        QCOMPARE(times, 1);
    }

    // Answering one of two alerts rebuilds the screens; the other alert stays open and answerable,
    // and its play is neither rung nor charged again.
    void answeringOneAlertKeepsTheOther_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Add Extra Time, Add") << QStringLiteral("addButton");
        QTest::newRow("Add Extra Time, Cancel") << QStringLiteral("cancelButton");
    }
    void answeringOneAlertKeepsTheOther()
    {
        QFETCH(QString, answer);
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        f.startThroughDialog(QStringLiteral("PS5 B"));
        QVERIFY(f.waitForTiles(2));
        f.advance(1h);
        QVERIFY(waitForAlerts(f, 2));
        TimeUpAlert* first = f.services().timeUp().openAlerts().first();
        QPointer<TimeUpAlert> other = f.services().timeUp().openAlerts().last();
        click(button(first, QStringLiteral("addExtraTimeButton")));
        auto* dialog = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(dialog);
        QSignalSpy restarted(&f.harness().root(), &AppRoot::restarted);
        click(button(dialog, answer));
        QVERIFY(restarted.wait(3000));
        QTest::qWait(50);
        QVERIFY(other && other->isVisible());
        QCOMPARE(f.services().timeUp().openAlerts().size(), 1);
        QCOMPARE(f.alarm().rings, 2);
        QCOMPARE(f.dayTotal(), QStringLiteral("22.0"));
        const QString otherConsole = other->record().console;
        click(button(other, QStringLiteral("stopButton")));
        QTRY_VERIFY(!other);
        QVERIFY(f.recordOn(otherConsole).timeUp);
        QCOMPARE(f.consoleStatus(otherConsole), QStringLiteral("Free"));
        QCOMPARE(f.dayTotal(), QStringLiteral("22.0"));
    }

    // A play has one time-up conversation, its alert or the Add Extra Time dialog opened from it:
    // another play's answer rebuilds the screens, and the play whose dialog waits is neither rung,
    // charged nor alerted again; its dialog still answers it.
    void aDialogFromTheAlertKeepsItsPlaysConversation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel stops it") << QStringLiteral("cancelButton");
        QTest::newRow("Add extends it") << QStringLiteral("addButton");
    }
    void aDialogFromTheAlertKeepsItsPlaysConversation()
    {
        QFETCH(QString, answer);
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        f.startThroughDialog(QStringLiteral("PS5 B"));
        QVERIFY(f.waitForTiles(2));
        f.advance(1h);
        QVERIFY(waitForAlerts(f, 2));
        auto alertOn = [&f](const QString& console) -> TimeUpAlert* {
            for (TimeUpAlert* a : f.services().timeUp().openAlerts())
                if (a->record().console == console)
                    return a;
            return nullptr;
        };
        // A: Add Extra Time; its dialog stays open.
        click(button(alertOn(QStringLiteral("PS5 A")), QStringLiteral("addExtraTimeButton")));
        QPointer<AddTimeDialog> dialogA = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(dialogA);
        // B: Add Extra Time, Add: the screens are rebuilt.
        click(button(alertOn(QStringLiteral("PS5 B")), QStringLiteral("addExtraTimeButton")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto dialogs = f.harness().window().findChildren<AddTimeDialog*>();
                return dialogs.size() == 2;
            },
            3000));
        AddTimeDialog* dialogB = nullptr;
        for (AddTimeDialog* d : f.harness().window().findChildren<AddTimeDialog*>())
            if (d != dialogA)
                dialogB = d;
        QVERIFY(dialogB);
        QSignalSpy restarted(&f.harness().root(), &AppRoot::restarted);
        click(button(dialogB, QStringLiteral("addButton")));
        QVERIFY(restarted.wait(3000));
        QVERIFY(f.waitForTiles(2));
        f.advance(0s);
        QTest::qWait(50);
        QVERIFY(f.services().timeUp().openAlerts().isEmpty());
        QCOMPARE(f.alarm().rings, 2);
        QCOMPARE(f.dayTotal(), QStringLiteral("22.0"));
        QVERIFY(dialogA && dialogA->isVisible());

        const DateTime endB = f.recordOn(QStringLiteral("PS5 B")).endTime;
        click(button(dialogA, answer));
        QTRY_VERIFY(!dialogA || !dialogA->isVisible());
        const RecordData a = f.recordOn(QStringLiteral("PS5 A"));
        QCOMPARE(a.timeUp, answer == QLatin1String("cancelButton"));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), a.timeUp ? QStringLiteral("Free") : QStringLiteral("Busy"));
        // B plays on as extended.
        const RecordData b = f.recordOn(QStringLiteral("PS5 B"));
        QVERIFY(!b.timeUp);
        QCOMPARE(b.endTime, endB);
        QVERIFY(!f.services().conversations().isOpen(a.id));
    }

    // An answer from an alert (or the dialog it opened) is for the play as the alert saw it: a play
    // given more time, or ended, since then is left as it is; the alert or dialog closes and says
    // why instead of staying open with nothing it could do.
    void staleAnswersLeaveThePlayAlone_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("extended");
        QTest::newRow("Stop, extended meanwhile") << QStringLiteral("stopButton") << true;
        QTest::newRow("Cancel, extended meanwhile") << QStringLiteral("cancelButton") << true;
        QTest::newRow("Add, extended meanwhile") << QStringLiteral("addButton") << true;
        QTest::newRow("Stop, stopped meanwhile") << QStringLiteral("stopButton") << false;
        QTest::newRow("Cancel, stopped meanwhile") << QStringLiteral("cancelButton") << false;
    }
    void staleAnswersLeaveThePlayAlone()
    {
        QFETCH(QString, answer);
        QFETCH(bool, extended);
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        f.advance(1h);
        QPointer<QDialog> asked = waitForAlerts(f, 1);
        QVERIFY(asked);
        if (answer != QLatin1String("stopButton")) {
            click(button(asked, QStringLiteral("addExtraTimeButton")));
            asked = waitForDialog(QStringLiteral("addTimeDialog"));
            QVERIFY(asked);
        }
        // Meanwhile the play is extended, or stopped, by another way than this conversation.
        const RecordData seen = f.recordOn(QStringLiteral("PS5 A"));
        if (extended) {
            RecordCompanion more;
            more.endTime = seen.endTime + 1h;
            QVERIFY(f.db().update(more, QStringLiteral("id = ?"), {seen.id}).ok());
        } else {
            QVERIFY(f.services().ops().stop(seen).ok());
        }
        const RecordData before = f.record(seen.id);
        const QString total = f.dayTotal();
        dismissToasts();
        click(button(asked, answer));
        QTRY_VERIFY(!asked || !asked->isVisible());
        const QString why = extended
            ? QStringLiteral("Guest on PS5 A was given more time since its time ran out: it plays on.")
            : QStringLiteral("Guest on PS5 A is no longer playing.");
        QVERIFY(waitForToast(QStringLiteral("error"), why));
        QCOMPARE(f.record(seen.id), before);
        QCOMPARE(f.dayTotal(), total);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), extended ? QStringLiteral("Busy") : QStringLiteral("Free"));
        QVERIFY(!f.services().conversations().isOpen(seen.id));
    }

    // A pause confirmed after the play's time ran out is refused: the time-up has charged it and
    // its alert answers it.
    void pauseConfirmedAfterTimeUpIsRefused()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        click(button(f.tile(QStringLiteral("PS5 A")), QStringLiteral("pauseButton")));
        QDialog* confirm = waitForDialog(QStringLiteral("pauseDialog"));
        QVERIFY(confirm);
        f.advance(1h);
        QVERIFY(waitForAlerts(f, 1));
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
        button(confirm, QStringLiteral("confirmButton"))->click(); // under the alert: no mouse reaches it
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Time is up for Guest on PS5 A.")));
        const RecordData after = f.recordOn(QStringLiteral("PS5 A"));
        QVERIFY(!after.timePaused);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Busy"));
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
    }

    // A resume that fails says so and keeps the dialog; nothing reports success.
    void failedUnpauseKeepsTheDialog()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        pauseThroughTile(f, QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(0));
        PausedTimePage* page = openPausedPage(f);
        QVERIFY(page);
        UnpauseDialog* dialog = page->openUnpause(0);
        QVERIFY(ScreensFixture::pick(
            dialog->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 B")));
        // Meanwhile the play was resumed elsewhere.
        QVERIFY(f.services().ops().resume(f.recordOn(QStringLiteral("PS5 A")), QStringLiteral("PS5 A")));
        click(button(dialog, QStringLiteral("unpauseButton")));
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Guest is no longer paused.")));
        QVERIFY(dialog->isVisible());
        QVERIFY(!visibleToasts().contains(ToastInfo {QStringLiteral("success"), QStringLiteral("Time Unpause")}));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));
    }

    // The keyboard reaches what the mouse does: Enter on the focused "Time Paused" cell opens the
    // Unpause dialog, and the search field's clear button has a name.
    void pausedListByKeyboard()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        pauseThroughTile(f, QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(0));
        PausedTimePage* page = openPausedPage(f);
        QVERIFY(page);
        auto* table = page->findChild<QTableView*>(QStringLiteral("table"));
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, PausedTableModel::Paused));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(waitForDialog(QStringLiteral("unpauseDialog")));
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
        QStringList actions;
        for (QAction* a : search->findChildren<QAction*>())
            actions << a->text();
        QVERIFY(actions.contains(QStringLiteral("Clear search")));
    }

    // A whole sale with the keyboard alone: open the start dialog, choose a console, start, and
    // answer the time-up with Stop.
    void wholeSaleByKeyboard()
    {
        ScreensFixture f;
        QWidget* window = &f.harness().window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(tabTo(window, f.home()->addButton()));
        QTest::keyClick(f.home()->addButton(), Qt::Key_Space);
        auto* dialog = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->isReady(); }, 3000));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* consoles = dialog->findChild<NamePicker*>(QStringLiteral("consolePicker"));
        QVERIFY(QTest::qWaitFor([consoles] { return !consoles->isLoading(); }, 3000));
        QComboBox* combo = consoles->comboBox();
        QVERIFY(tabTo(dialog, combo));
        for (int i = 0; i < 5 && combo->currentText() != u"PS5 B"; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("PS5 B"));
        QPushButton* add = button(dialog, QStringLiteral("addButton"));
        QVERIFY(tabTo(dialog, add));
        QTest::keyClick(add, Qt::Key_Space);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(f.waitForTiles(1));
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Busy"));

        f.advance(1h);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        QVERIFY(QTest::qWaitForWindowActive(alert));
        QPushButton* stop = button(alert, QStringLiteral("stopButton"));
        QVERIFY(tabTo(alert, stop));
        QTest::keyClick(stop, Qt::Key_Space);
        QVERIFY(f.waitForTiles(0));
        QVERIFY(f.recordOn(QStringLiteral("PS5 B")).timeUp);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 B")), QStringLiteral("Free"));
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
    }

    // Tiles are met by screen readers and Tab in the order they are shown (by end time), whatever
    // order they were made in.
    void tilesAreInTheTreeInTheirShownOrder()
    {
        ScreensFixture f;
        QVERIFY(f.db().insert(runningPlay(QStringLiteral("Ama"), QStringLiteral("PS5 A"), f.clock().now(),
                                  f.clock().now() + std::chrono::hours(2))).ok());
        QVERIFY(f.waitForTiles(1));
        QVERIFY(f.db().insert(runningPlay(QStringLiteral("Kofi"), QStringLiteral("PS5 B"), f.clock().now(),
                                  f.clock().now() + std::chrono::hours(1))).ok());
        QVERIFY(f.waitForTiles(2));
        QWidget* host = f.tile(QStringLiteral("PS5 A"))->parentWidget();
        QStringList order;
        for (QObject* child : host->children())
            if (auto* tile = qobject_cast<ConsoleTile*>(child))
                order << tile->record().console;
        QCOMPARE(order, (QStringList {QStringLiteral("PS5 B"), QStringLiteral("PS5 A")}));
    }

    // A local customer picked after an online one takes nothing of the online customer's along.
    void localCustomerAfterAnOnlinePickHasNoUid()
    {
        ScreensFixture f;
        f.addCustomer(QStringLiteral("Kwame"));
        OnlineUserCompanion online;
        online.uid = QStringLiteral("uid-esi");
        online.name = QStringLiteral("Esi");
        online.email = QStringLiteral("esi@example.com");
        online.photoUrl = QStringLiteral("http://127.0.0.1:9/esi.png");
        online.addedDate = f.clock().now();
        online.playTime = 0;
        online.point = 0;
        online.owning = QStringLiteral("00.00");
        QVERIFY(f.db().insert(online).ok());
        click(f.home()->addButton());
        auto* dialog = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->isReady(); }, 3000));
        // Assistive technology's toggle action on the kind of customer works as a click does.
        QVERIFY(toggleAccessibly(find<QToolButton>(dialog, QStringLiteral("onlineUserToggle"))));
        QVERIFY(ScreensFixture::pick(dialog->findChild<NamePicker*>(QStringLiteral("onlineUserPicker")), QStringLiteral("Esi")));
        find<QToolButton>(dialog, QStringLiteral("localUserToggle"))->click();
        QVERIFY(ScreensFixture::pick(dialog->findChild<NamePicker*>(QStringLiteral("localUserPicker")), QStringLiteral("Kwame")));
        QVERIFY(ScreensFixture::pick(dialog->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 A")));
        click(button(dialog, QStringLiteral("addButton")));
        QTRY_VERIFY(!dialog->isVisible());
        const RecordData r = f.recordOn(QStringLiteral("PS5 A"));
        QCOMPARE(r.user, QStringLiteral("Kwame"));
        QCOMPARE(r.uid, QString());
        QCOMPARE(r.photoUrl, QString());
    }

    // A list read again a moment after a play's end second, before the tick that ends it, must not
    // push the countdown a day ahead: the time-up still comes.
    void rebuildJustAfterTheEndKeepsTheTimeUp()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        f.startThroughDialog(QStringLiteral("PS5 B"));
        QVERIFY(f.waitForTiles(2));
        f.clock().advance(1h + 1s); // no tick yet
        RecordCompanion touch;
        touch.canDeleteRecord = false;
        QVERIFY(f.db().update(touch, QStringLiteral("console = ?"), {QStringLiteral("PS5 B")}).ok());
        QTest::qWait(50); // the list is read again
        f.advance(0s);
        QVERIFY(waitForAlerts(f, 2));
        QCOMPARE(f.dayTotal(), QStringLiteral("22.0"));
    }

    // The console row is gone when the time is up: the alert opens, and the play is charged by
    // the console type it was sold on.
    void alertOpensAfterTheConsoleWentAway()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        QVERIFY(f.db().remove(QStringLiteral("console"), QStringLiteral("name = ?"), {QStringLiteral("PS5 A")}).ok());
        QSignalSpy opened(&f.services().timeUp(), &TimeUpHandler::alertOpened);
        f.advance(1h);
        QVERIFY(waitForAlerts(f, 1));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().at(1).toString(), QString());
        QCOMPARE(f.alarm().rings, 1);
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
    }

    // A console renamed or deleted with the password while its play runs, or a play that cannot be
    // priced: the alert's Stop, its Add Extra Time and that dialog's Cancel all work and silence the
    // alarm; what cannot be priced is kept as owed and the message bar says so at once; a restart
    // brings no second alert and no second charge.
    void timeUpOfAChangedConsoleCanBeAnswered_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("unpriced");
        QTest::addColumn<QString>("answer");
        QTest::newRow("renamed, stop") << "rename" << false << "stop";
        QTest::newRow("deleted, stop") << "delete" << false << "stop";
        QTest::newRow("deleted, add extra time") << "delete" << false << "add";
        QTest::newRow("renamed, cancel") << "rename" << false << "cancel";
        QTest::newRow("deleted and unpriced, stop") << "delete" << true << "stop";
        QTest::newRow("renamed and unpriced, add extra time") << "rename" << true << "add";
        QTest::newRow("unpriced, cancel") << "none" << true << "cancel";
    }
    void timeUpOfAChangedConsoleCanBeAnswered()
    {
        QFETCH(QString, change);
        QFETCH(bool, unpriced);
        QFETCH(QString, answer);
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        const qint64 id = f.recordOn(QStringLiteral("PS5 A")).id;
        const QString pin = QStringLiteral("4321");
        const Credentials admin(encodePassword(pin), std::nullopt);
        ConsoleOperations consoles(f.db(), f.clock());
        const qint64 consoleId =
            f.db().getSingle<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {QStringLiteral("PS5 A")}))->id;
        if (change == u"rename")
            QVERIFY(consoles.rename(admin, pin, consoleId, QStringLiteral("PS5 Z")).ok());
        else if (change == u"delete")
            QVERIFY(consoles.remove(admin, pin, consoleId).ok());
        if (unpriced)
            QVERIFY(f.db().connection()->run(QStringLiteral("UPDATE console_type SET noble = 'eleven' WHERE name = 'PS5'")));
        OwedPortions owed(f.db(), f.ctx().account(), f.clock());
        f.advance(1h);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        QVERIFY(f.alarm().isRinging());
        QCOMPARE(f.dayTotal(), unpriced ? QString() : QStringLiteral("11.0"));
        QCOMPARE(int(owed.listOwed()->size()), unpriced ? 1 : 0);
        if (unpriced) {
            // Told at once, whatever other bar came first.
            const bool told = QTest::qWaitFor(
                [&] {
                    MessageBar* bar = f.harness().root().messageArea()->current();
                    if (bar && bar->text().contains(QLatin1String("could not be charged")))
                        return true;
                    if (bar)
                        bar->close();
                    return false;
                },
                10000);
            QVERIFY(told);
        }
        if (answer == u"stop") {
            click(button(alert, QStringLiteral("stopButton")));
            QTRY_VERIFY(!alert->isVisible());
        } else {
            click(button(alert, QStringLiteral("addExtraTimeButton")));
            auto* dialog = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
            QVERIFY(dialog);
            QSignalSpy restarted(&f.harness().root(), &AppRoot::restarted);
            click(button(dialog, answer == u"add" ? QStringLiteral("addButton") : QStringLiteral("cancelButton")));
            QVERIFY(restarted.wait(3000));
            QTRY_VERIFY(!dialog->isVisible());
        }
        QVERIFY(!f.alarm().isRinging());
        const RecordData after = f.record(id);
        QCOMPARE(after.console, change == u"rename" ? QStringLiteral("PS5 Z") : QStringLiteral("PS5 A"));
        QCOMPARE(after.timeUp, answer != u"add");
        if (change != u"delete")
            QCOMPARE(f.consoleStatus(after.console), answer == u"add" ? QStringLiteral("Busy") : QStringLiteral("Free"));
        QVERIFY(f.waitForTiles(answer == u"add" ? 1 : 0));

        // A restart of the screens: no time-up comes back, nothing is charged or owed again.
        QSignalSpy restarted(&f.harness().root(), &AppRoot::restarted);
        f.ctx().restartApp();
        QVERIFY(restarted.wait(3000));
        QVERIFY(f.waitForTiles(answer == u"add" ? 1 : 0));
        f.advance(1s);
        QTest::qWait(50);
        QCOMPARE(f.services().timeUp().openAlerts().size(), 0);
        QCOMPARE(f.alarm().rings, 1);
        QCOMPARE(f.dayTotal(), unpriced ? QString() : QStringLiteral("11.0"));
        QCOMPARE(int(owed.listOwed()->size()), unpriced ? 1 : 0);
        // Once the price is fixed the owed hour is charged, once.
        if (unpriced) {
            QVERIFY(f.db().connection()->run(QStringLiteral("UPDATE console_type SET noble = '11' WHERE name = 'PS5'")));
            QVERIFY(owed.charge(owed.listOwed()->first().id));
            QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
            QCOMPARE(f.record(id).timeCost, 11.0);
        }
    }

    // A delete confirmed after the play was stopped from its alert is refused: a finished, charged
    // play is never marked deleted.
    void deleteConfirmedAfterStopIsRefused()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        const qint64 id = f.recordOn(QStringLiteral("PS5 A")).id;
        click(find<QToolButton>(f.tile(QStringLiteral("PS5 A")), QStringLiteral("deleteButton")));
        QDialog* confirm = waitForDialog(QStringLiteral("deleteDialog"));
        QVERIFY(confirm);
        f.advance(1h);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        click(button(alert, QStringLiteral("stopButton")));
        QTRY_VERIFY(!alert->isVisible());
        QVERIFY(f.record(id).timeUp);
        QVERIFY(confirm->isVisible());
        click(button(confirm, QStringLiteral("confirmButton")));
        QTRY_VERIFY(!confirm->isVisible());
        QVERIFY(!f.record(id).deleted);
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
    }

    // A start or a stop whose write the database refuses (a full disk, a read-only file) keeps its
    // dialog open with the reason; once the write goes through, the same click finishes it.
    void refusedWritesKeepTheirDialog()
    {
        ScreensFixture f;
        auto refusals = [] {
            int n = 0;
            for (const ToastInfo& t : visibleToasts())
                n += t.kind == QLatin1String("error") && t.text.contains(QLatin1String("database or disk is full"));
            return n;
        };
        auto refuse = [&](const QString& table, bool on) {
            const QString trigger = QStringLiteral("refuse_%1").arg(table);
            QVERIFY(f.db().connection()->run(on ? QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE UPDATE ON %2 BEGIN "
                                                                 "SELECT RAISE(ABORT, 'database or disk is full'); END;")
                                                      .arg(trigger, table)
                                                : QStringLiteral("DROP TRIGGER %1;").arg(trigger)));
        };
        // Start: the console's status cannot be written.
        refuse(QStringLiteral("console"), true);
        click(f.home()->addButton());
        auto* dialog = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->isReady(); }, 3000));
        QVERIFY(f.pick(dialog->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 A")));
        click(dialog->findChild<QPushButton*>(QStringLiteral("addButton")));
        QTRY_COMPARE(refusals(), 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.db().get<RecordData>()->size(), 0);
        refuse(QStringLiteral("console"), false);
        click(dialog->findChild<QPushButton*>(QStringLiteral("addButton")));
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(f.waitForTiles(1));

        // Stop from the alert: the record cannot be written.
        f.advance(1h);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        refuse(QStringLiteral("record"), true);
        dismissToasts();
        click(button(alert, QStringLiteral("stopButton")));
        QTRY_COMPARE(refusals(), 1);
        QVERIFY(alert->isVisible());
        QVERIFY(f.alarm().isRinging());
        refuse(QStringLiteral("record"), false);
        click(button(alert, QStringLiteral("stopButton")));
        QTRY_VERIFY(!alert->isVisible());
        QVERIFY(!f.alarm().isRinging());
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
    }

    void bonusPlayCannotBeExtended()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        RecordCompanion bonus;
        bonus.bonus = true;
        QVERIFY(f.db().update(bonus, QStringLiteral("1 = 1")).ok());
        QTRY_VERIFY(!button(f.tile(QStringLiteral("PS5 A")), QStringLiteral("addTimeButton"))->isEnabled());
        f.advance(1h);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        QVERIFY(!button(alert, QStringLiteral("addExtraTimeButton"))->isEnabled());
    }

    // Cancel from a tile changes nothing; Cancel from the alert ends the play like Stop.
    void cancellingAddExtraTime_data()
    {
        QTest::addColumn<bool>("fromAlert");
        QTest::newRow("from the tile") << false;
        QTest::newRow("from the alert") << true;
    }
    void cancellingAddExtraTime()
    {
        QFETCH(bool, fromAlert);
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        if (fromAlert) {
            f.advance(1h);
            TimeUpAlert* alert = waitForAlerts(f, 1);
            QVERIFY(alert);
            click(button(alert, QStringLiteral("addExtraTimeButton")));
        } else {
            click(button(f.tile(QStringLiteral("PS5 A")), QStringLiteral("addTimeButton")));
        }
        const RecordData before = f.recordOn(QStringLiteral("PS5 A"));
        auto* dialog = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(dialog);
        if (fromAlert) {
            // It must be answered: a click outside leaves it open.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(dialog->isVisible());
        }
        click(button(dialog, QStringLiteral("cancelButton")));
        QTRY_VERIFY(!dialog->isVisible());
        const RecordData after = f.recordOn(QStringLiteral("PS5 A"));
        if (fromAlert) {
            QVERIFY(after.timeUp);
            QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));
            QVERIFY(f.waitForTiles(0));
        } else {
            QCOMPARE(after, before);
            QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Busy"));
        }
    }

    // Free time needs the admin PIN, on the button and on Enter.
    void bonusNeedsTheAdminPin_data()
    {
        QTest::addColumn<QString>("storedPin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<bool>("added");
        QTest::newRow("no PIN stored") << QString() << QString() << false << false;
        QTest::newRow("wrong PIN") << "2468"
                                   << "1357" << false << false;
        QTest::newRow("right PIN") << "2468"
                                   << " 2468 " << false << true;
        QTest::newRow("wrong PIN, Enter") << "2468"
                                          << "1357" << true << false;
        QTest::newRow("right PIN, Enter") << "2468"
                                          << "2468" << true << true;
    }
    void bonusNeedsTheAdminPin()
    {
        QFETCH(QString, storedPin);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(bool, added);
        ScreensFixture f;
        if (!storedPin.isEmpty())
            f.ctx().prefs().set(pref::adminPin, encodePassword(storedPin));
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        click(button(f.tile(QStringLiteral("PS5 A")), QStringLiteral("addTimeButton")));
        auto* dialog = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(dialog);
        QVERIFY(!dialog->pinField()->isVisible());
        find<QCheckBox>(dialog, QStringLiteral("bonusCheck"))->click();
        QVERIFY(dialog->pinField()->isVisible());
        QCOMPARE(dialog->pinField()->isEnabled(), !storedPin.isEmpty());
        QCOMPARE(dialog->pinField()->placeholderText(),
            storedPin.isEmpty() ? QStringLiteral("Admin Password Not Set") : QStringLiteral("Enter Admin Password"));
        if (!typed.isEmpty())
            typeText(dialog->pinField(), typed);
        if (enter)
            QTest::keyClick(dialog->pinField(), Qt::Key_Return);
        else
            click(button(dialog, QStringLiteral("addButton")));
        const RecordData after = f.recordOn(QStringLiteral("PS5 A"));
        if (added) {
            QTRY_VERIFY(!dialog->isVisible());
            QVERIFY(after.bonus);
            QCOMPARE(formatDate(after.timePurchased, DateFormat::HourMinuteSecond), QStringLiteral("02:00:00"));
        } else {
            QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Invalid Admin Password")));
            QVERIFY(dialog->isVisible());
            QVERIFY(!after.bonus);
            QCOMPARE(formatDate(after.timePurchased, DateFormat::HourMinuteSecond), QStringLiteral("01:00:00"));
        }
    }

    // Free time granted from the alert by Enter in the PIN field rebuilds nothing: the tile that
    // reached zero must still count towards the new end and ring again there.
    void freeTimeByEnterFromTheAlertCountsAgain()
    {
        ScreensFixture f;
        f.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("2468")));
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        ConsoleTile* tile = f.tile(QStringLiteral("PS5 A"));
        f.advance(1h);
        TimeUpAlert* alert = waitForAlerts(f, 1);
        QVERIFY(alert);
        click(button(alert, QStringLiteral("addExtraTimeButton")));
        auto* dialog = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(dialog);
        find<QCheckBox>(dialog, QStringLiteral("bonusCheck"))->click();
        typeText(dialog->pinField(), QStringLiteral("2468"));
        QTest::keyClick(dialog->pinField(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(tile->countdownText(), QStringLiteral("01:00:00"));
        QCOMPARE(f.tile(QStringLiteral("PS5 A")), tile);
        f.advance(1h);
        QVERIFY(waitForAlerts(f, 1));
        QCOMPARE(f.alarm().rings, 2);
        // Free time is not charged: the day holds the first hour only.
        QCOMPARE(f.dayTotal(), QStringLiteral("11.0"));
    }

    // What the start dialog offers follows the catalogue.
    void startDialogOffers_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<bool>("withExtras");
        QTest::newRow("only Guest, no extras") << false << false;
        QTest::newRow("a customer and a multiplayer price") << true << true;
    }
    void startDialogOffers()
    {
        QFETCH(bool, withCustomer);
        QFETCH(bool, withExtras);
        ScreensFixture f;
        if (withCustomer)
            f.addCustomer(QStringLiteral("Kilo"));
        if (withExtras)
            f.addConsoleType(QStringLiteral("PC"), QStringLiteral("1.5"));
        click(f.home()->addButton());
        auto* dialog = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->isReady(); }, 3000));
        QCOMPARE(find<QWidget>(dialog, QStringLiteral("customerRow"))->isVisible(), withCustomer);
        QCOMPARE(find<QCheckBox>(dialog, QStringLiteral("multiplayerCheck"))->isVisible(), withExtras);
        if (withCustomer) {
            auto* local = dialog->findChild<NamePicker*>(QStringLiteral("localUserPicker"));
            QVERIFY(ScreensFixture::pick(local, QStringLiteral("Kilo")));
            QCOMPARE(local->comboBox()->count(), 2); // "Guest" and "Kilo"
            find<QCheckBox>(dialog, QStringLiteral("multiplayerCheck"))->click();
        }
        QVERIFY(ScreensFixture::pick(
            dialog->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 A")));
        click(button(dialog, QStringLiteral("addButton")));
        QVERIFY(f.waitForTiles(1));
        const RecordData r = f.recordOn(QStringLiteral("PS5 A"));
        QCOMPARE(r.user, withCustomer ? QStringLiteral("Kilo") : QStringLiteral("Guest"));
        QCOMPARE(r.multiplayer, withCustomer && withExtras);
        QVERIFY(!r.micSupport);
    }

    // In end-time mode the dialogs show what the pick sells as it changes, and a sale of more than
    // 12 hours is asked about once more, with its duration and price: an end time left at the
    // opening minute and confirmed a minute later sells 23 h 59 min only after a second yes.
    void longSalesAreConfirmed()
    {
        ScreensFixture f;
        f.ctx().prefs().set(pref::setTimePurchased, false);
        const auto pickTime = [](QWidget* dialog, TimeField* field, QTime time) {
            click(field);
            QDialog* picker = waitForDialog(QStringLiteral("timePicker"));
            QVERIFY(picker);
            picker->findChild<QTimeEdit*>(QStringLiteral("timePickerEdit"))->setTime(time);
            click(button(picker, QStringLiteral("timePickerOk")));
            QVERIFY(dialog->isVisible());
        };

        click(f.home()->addButton());
        auto* start = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(start);
        QTRY_VERIFY(start->isReady());
        QCOMPARE(start->soldLabel()->text(), QStringLiteral("Sells 0 min"));
        f.advance(1min); // 14:04:07; the field still holds 14:03
        QTRY_COMPARE_WITH_TIMEOUT(start->soldLabel()->text(), QStringLiteral("Sells 23 h 59 min"), 5000);
        QVERIFY(f.pick(start->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 A")));
        f.dialogs().confirmations = {false};
        click(button(start, QStringLiteral("addButton")));
        QCOMPARE(f.dialogs().questions, QStringList {QStringLiteral("Sell 23 h 59 min for GH₵ 264.0?")});
        QVERIFY(start->isVisible());
        QCOMPARE(f.db().get<RecordData>().value().size(), 0);
        // A proper pick sells what it shows, without a second question.
        pickTime(start, start->timeField(), QTime(16, 19));
        QCOMPARE(start->soldLabel()->text(), QStringLiteral("Sells 2 h 15 min"));
        click(button(start, QStringLiteral("addButton")));
        QTRY_VERIFY(!start->isVisible());
        QCOMPARE(f.dialogs().questions.size(), 1);
        QCOMPARE(timeofday::hms(f.recordOn(QStringLiteral("PS5 A")).timePurchased), std::chrono::seconds(2h + 15min));
        QVERIFY(f.waitForTiles(1));

        // The tile's Add Extra Time: an end of 02:30 adds 12 h 26 min at 14:04; a yes adds it.
        click(button(f.tile(QStringLiteral("PS5 A")), QStringLiteral("addTimeButton")));
        auto* addTime = qobject_cast<AddTimeDialog*>(waitForDialog(QStringLiteral("addTimeDialog")));
        QVERIFY(addTime);
        pickTime(addTime, addTime->timeField(), QTime(2, 30));
        QCOMPARE(addTime->soldLabel()->text(), QStringLiteral("Sells 12 h 26 min"));
        f.dialogs().confirmations = {true};
        QSignalSpy restarted(&f.harness().root(), &AppRoot::restarted);
        click(button(addTime, QStringLiteral("addButton")));
        QCOMPARE(f.dialogs().questions.size(), 2);
        QVERIFY2(f.dialogs().questions.last().startsWith(QStringLiteral("Sell 12 h 26 min for GH₵ ")),
                 qPrintable(f.dialogs().questions.last()));
        QVERIFY(restarted.wait(3000));
        QCOMPARE(timeofday::hms(f.recordOn(QStringLiteral("PS5 A")).timePurchased), std::chrono::seconds(14h + 41min));
    }

    void addWithoutAConsoleIsRefused()
    {
        ScreensFixture f;
        ConsoleCompanion busy;
        busy.status = QStringLiteral("Busy");
        QVERIFY(f.db().update(busy, QStringLiteral("1 = 1")).ok());
        click(f.home()->addButton());
        QDialog* dialog = waitForDialog(QStringLiteral("startPlayDialog"));
        QVERIFY(dialog);
        auto* consoles = dialog->findChild<NamePicker*>(QStringLiteral("consolePicker"));
        QTRY_VERIFY(consoles->isEmptyShown());
        QCOMPARE(find<QLabel>(consoles, QStringLiteral("pickerEmptyText"))->text(), QStringLiteral("No Console"));
        click(button(dialog, QStringLiteral("addButton")));
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Select Console/TV")));
        QVERIFY(dialog->isVisible());
        // A click outside closes it with nothing written.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(f.db().get<RecordData>().value().size(), 0);
    }

    void deleteWindowClosesAfterFiveMinutes()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        auto* del = find<QToolButton>(f.tile(QStringLiteral("PS5 A")), QStringLiteral("deleteButton"));
        QVERIFY(del->isVisible());
        f.advance(299s);
        QVERIFY(f.recordOn(QStringLiteral("PS5 A")).canDeleteRecord);
        f.advance(1s);
        QVERIFY(!f.recordOn(QStringLiteral("PS5 A")).canDeleteRecord);
        QTRY_VERIFY(!del->isVisible());
    }

    void deletingRemovesTheTile()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        click(find<QToolButton>(f.tile(QStringLiteral("PS5 A")), QStringLiteral("deleteButton")));
        QDialog* confirm = waitForDialog(QStringLiteral("deleteDialog"));
        QVERIFY(confirm);
        click(button(confirm, QStringLiteral("confirmButton")));
        QVERIFY(f.waitForTiles(0));
        QVERIFY(f.recordOn(QStringLiteral("PS5 A")).deleted);
        QCOMPARE(f.consoleStatus(QStringLiteral("PS5 A")), QStringLiteral("Free"));
        QCOMPARE(f.dayTotal(), QString());
    }

    // With an attendant account added, the home screen demands a log-in that cannot be escaped.
    void forcedLogIn()
    {
        ScreensFixture f;
        AttendantOperations attendants(f.db(), f.ctx().prefs(), f.ctx().encrypted(), f.clock());
        QVERIFY(attendants.add(QStringLiteral("Ama"), QStringLiteral("ama-pass")).ok());
        QVERIFY(attendants.add(QStringLiteral("Kofi"), QStringLiteral("kofi-pass")).ok());
        QVERIFY(f.harness().restart());
        auto* login = qobject_cast<AttendantLoginDialog*>(waitForDialog(QStringLiteral("attendantLoginDialog")));
        QVERIFY(login);
        auto* picker = login->findChild<NamePicker*>(QStringLiteral("attendantPicker"));
        QVERIFY(ScreensFixture::pick(picker, QStringLiteral("Kofi")));
        QCOMPARE(picker->comboBox()->findText(QStringLiteral("Timer")), -1);
        QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(login, Qt::Key_Escape);
        QVERIFY(login->isVisible());
        typeText(login->passwordField(), QStringLiteral("ama-pass"));
        click(button(login, QStringLiteral("logInButton")));
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Invalid Password")));
        QVERIFY(login->passwordField()->text().isEmpty());
        typeText(login->passwordField(), QStringLiteral("kofi-pass"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QVERIFY(waitForToast(QStringLiteral("success"), QStringLiteral("Successful logged as Kofi")));
        QTRY_VERIFY(!login->isVisible());
        QCOMPARE(f.ctx().encrypted().getText(QString(pref::timer.name)).valueOr(QString()), QStringLiteral("Kofi"));
    }

    void onlyTheSeedAttendantNeedsNoLogIn()
    {
        ScreensFixture f;
        QVERIFY(f.waitForTiles(0));
        QTest::qWait(50);
        QVERIFY(!f.home()->loginDialog());
    }

    // Without any stored password the dialog shows no field and resumes at once.
    void unpauseWithoutPasswords()
    {
        ScreensFixture f;
        f.startThroughDialog(QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(1));
        pauseThroughTile(f, QStringLiteral("PS5 A"));
        QVERIFY(f.waitForTiles(0));
        PausedTimePage* page = openPausedPage(f);
        QVERIFY(page);
        UnpauseDialog* dialog = page->openUnpause(0);
        QVERIFY(!dialog->passwordField());
        QCOMPARE(dialog->consoleType(), std::optional<QString>(QStringLiteral("PS5")));
        click(button(dialog, QStringLiteral("unpauseButton")));
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Console not selected")));
        QVERIFY(ScreensFixture::pick(
            dialog->findChild<NamePicker*>(QStringLiteral("consolePicker")), QStringLiteral("PS5 B")));
        click(button(dialog, QStringLiteral("unpauseButton")));
        QVERIFY(waitForToast(QStringLiteral("success"), QStringLiteral("Time Unpause")));
        QCOMPARE(f.recordOn(QStringLiteral("PS5 B")).timePaused, false);
    }

    // Searching the paused list is a case-insensitive regular expression; a broken one lists nothing.
    void pausedSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList {"Alpha", "KILO 7", "Kilo"};
        QTest::newRow("kil") << "kil" << QStringList {"KILO 7", "Kilo"};
        QTest::newRow("^a") << "^a" << QStringList {"Alpha"};
        QTest::newRow("invalid") << "(" << QStringList {};
    }
    void pausedSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        ScreensFixture f;
        int minute = 0;
        for (const QString& name : {QStringLiteral("Kilo"), QStringLiteral("KILO 7"), QStringLiteral("Alpha")}) {
            RecordCompanion r = runningPlay(name, QStringLiteral("PS5 A"), f.clock().now(),
                f.clock().now() + std::chrono::minutes(++minute), timeofday::make(0, 40));
            r.timePaused = r.moneyAdded = true;
            QVERIFY(f.db().insert(r).ok());
        }
        PausedTimePage* page = openPausedPage(f);
        QVERIFY(page);
        QLineEdit* field = find<QLineEdit>(page, QStringLiteral("searchField"));
        QSignalSpy answered(page, &PausedTimePage::resultShown);
        field->setText(search);
        if (!search.isEmpty())
            QVERIFY(answered.wait(2000)); // the search runs once typing pauses
        QStringList shown;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            shown << page->model()->index(row, PausedTableModel::Name).data().toString();
        QCOMPARE(shown, names);
        if (names.isEmpty())
            QCOMPARE(find<QLabel>(page, QStringLiteral("emptyLabel"))->text(), QStringLiteral("No Time Paused"));
        // Recovers once the text is valid again.
        field->setText(QString());
        QTRY_COMPARE(page->model()->rowCount(), 3);
        QCOMPARE(page->model()->index(0, PausedTableModel::Number).data().toString(), QStringLiteral("1"));
        QCOMPARE(page->model()->index(0, PausedTableModel::Date).data().toString(),
            QStringLiteral("16 Dec, 2026  02:06 PM"));
        QCOMPARE(page->model()->index(0, PausedTableModel::Remaining).data().toString(), QStringLiteral("00:40:00"));
    }

    // A play whose end passed while no tile counted it (the program was not running) reaches its
    // time-up as soon as its tile is built, once: also one extended in end-time mode, whose stored
    // end keeps only its time of day (on an early date).
    void endPassedWhileNoTileShowedIt_data()
    {
        QTest::addColumn<bool>("endDatedEarly");
        QTest::newRow("end with its date") << false;
        QTest::newRow("end-time addition, early date") << true;
    }
    void endPassedWhileNoTileShowedIt()
    {
        QFETCH(bool, endDatedEarly);
        ScreensFixture f;
        const DateTime end = f.clock().now() - std::chrono::minutes(5);
        RecordCompanion r = runningPlay(
            QStringLiteral("Guest"), QStringLiteral("PS5 A"), f.clock().now() - std::chrono::minutes(65), end);
        if (endDatedEarly) {
            // Started for an hour, then extended to end at a time of day, five minutes ago.
            r.endTime = timeofday::make(end.hour(), end.minute(), end.second());
            r.timePurchased = timeofday::make(1, 30);
        }
        QVERIFY(f.db().insert(r).ok());
        QVERIFY(f.waitForTiles(1));
        // Its time-up comes at once: ring, charge, alert; a rebuild neither rings nor charges again.
        QVERIFY(waitForAlerts(f, 1));
        QCOMPARE(f.alarm().rings, 1);
        const QString charged = f.dayTotal();
        QVERIFY(!charged.isEmpty());
        QVERIFY(f.harness().restart());
        QVERIFY(f.waitForTiles(1));
        QTest::qWait(50);
        QCOMPARE(f.services().timeUp().openAlerts().size(), 1);
        QCOMPARE(f.alarm().rings, 1);
        QCOMPARE(f.dayTotal(), charged);
    }

    void timeFieldKeepsTheDate()
    {
        const DateTime hour = timeofday::oneHour();
        const DateTime picked = TimeField::withTimeOfDay(hour, 2, 30);
        QCOMPARE(formatDate(picked, DateFormat::HourMinuteSecond), QStringLiteral("02:30:00"));
        QCOMPARE(picked.local().day, hour.local().day);
        QCOMPARE(picked.local().year, hour.local().year);
        const DateTime now = at(2026, 12, 16, 14, 3, 7);
        QCOMPARE(TimeField::withTimeOfDay(now, 18, 0), at(2026, 12, 16, 18, 0, 0));
    }

    void photoAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("web") << "https://example.com/p.png" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///p.png" << false;
    }
    void photoAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, fetched);
        QCOMPARE(ConsoleTile::isPhotoAddress(url), fetched);
    }

    // The online customer's photo arrives without blocking the screen; a failed fetch shows none.
    void customerPhoto()
    {
        ScreensFixture f;
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, &server, [&server, png] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, png] {
                const bool good = socket->readAll().startsWith("GET /good.png");
                const QByteArray body = good ? png : QByteArray("missing");
                socket->write((good ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n" : "HTTP/1.1 404 Not Found\r\n")
                    + QByteArray("Content-Length: ") + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                    + body);
                socket->disconnectFromHost();
            });
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        int n = 0;
        for (const QString& path : {QStringLiteral("good.png"), QStringLiteral("gone.png")}) {
            const QString console = n++ == 0 ? QStringLiteral("PS5 A") : QStringLiteral("PS5 B");
            RecordCompanion r = runningPlay(QStringLiteral("Online ") + path, console, f.clock().now(),
                f.clock().now() + std::chrono::minutes(60 + n));
            r.canDeleteRecord = true;
            r.uid = QStringLiteral("uid-") + path;
            r.photoUrl = base + path;
            QVERIFY(f.db().insert(r).ok());
        }
        QVERIFY(f.waitForTiles(2));
        QTRY_VERIFY(f.tile(QStringLiteral("PS5 A"))->hasPhoto());
        QTest::qWait(100);
        QVERIFY(!f.tile(QStringLiteral("PS5 B"))->hasPhoto());
    }

    // A photo larger than a photo can be is not fetched whole, and not shown.
    void oversizedCustomerPhotoIsNotShown()
    {
        ScreensFixture f;
        auto encoded = [](int side, const char* format) {
            QImage picture(side, side, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, format);
            return bytes;
        };
        const QByteArray small = encoded(40, "PNG");
        const QByteArray huge = encoded(1500, "BMP"); // a valid picture of more than 6 MiB
        QVERIFY(huge.size() > 6 * 1024 * 1024);
        // The small photo is answered only once the large one's connection has ended (the tile
        // gave up on it, or took it whole), so its tile has made up its mind when the small one shows.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> waiting;
        bool hugeEnded = false;
        auto answer = [](QTcpSocket* socket, const QByteArray& body) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        };
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                if (socket->readAll().startsWith("GET /huge")) {
                    connect(socket, &QTcpSocket::disconnected, socket, [&] {
                        hugeEnded = true;
                        if (waiting)
                            answer(waiting, small);
                    });
                    answer(socket, huge);
                } else if (hugeEnded) {
                    answer(socket, small);
                } else {
                    waiting = socket;
                }
            });
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        int n = 0;
        for (const QString& path : {QStringLiteral("huge.bmp"), QStringLiteral("small.png")}) {
            const QString console = n++ == 0 ? QStringLiteral("PS5 A") : QStringLiteral("PS5 B");
            RecordCompanion r = runningPlay(QStringLiteral("Online ") + path, console, f.clock().now(),
                f.clock().now() + std::chrono::minutes(60 + n));
            r.uid = QStringLiteral("uid-") + path;
            r.photoUrl = base + path;
            QVERIFY(f.db().insert(r).ok());
        }
        QVERIFY(f.waitForTiles(2));
        QTRY_VERIFY_WITH_TIMEOUT(f.tile(QStringLiteral("PS5 B"))->hasPhoto(), 10000);
        QVERIFY(hugeEnded);
        QTest::qWait(200);
        QVERIFY(!f.tile(QStringLiteral("PS5 A"))->hasPhoto());
    }

    // A live read of the running plays that fails keeps the tiles (and their countdowns) as they
    // are and says so; the next read shows the plays again.
    void homeScreenKeepsItsTilesWhenAReadFails()
    {
        ScreensFixture f;
        RecordCompanion r = runningPlay(
            QStringLiteral("Guest"), QStringLiteral("PS5 A"), f.clock().now(), f.clock().now() + std::chrono::hours(1));
        QVERIFY(f.db().insert(r).ok());
        QVERIFY(f.waitForTiles(1));
        dismissToasts();
        RecordCompanion moved;
        moved.console = QStringLiteral("PS5 B");
        QVERIFY(f.db().update(moved, QStringLiteral("console = ?"), {QStringLiteral("PS5 A")}).ok());
        sql::faults::failNextSelects();
        QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("The plays cannot be read: disk I/O error")));
        QCOMPARE(f.home()->tiles().size(), 1);
        ConsoleTile* kept = f.tile(QStringLiteral("PS5 A"));
        QVERIFY(kept);
        f.advance(1s);
        QCOMPARE(kept->countdownText(), QStringLiteral("00:59:59"));

        moved.console = QStringLiteral("XB 1");
        QVERIFY(f.db().update(moved, QStringLiteral("console = ?"), {QStringLiteral("PS5 B")}).ok());
        QTRY_VERIFY(f.tile(QStringLiteral("XB 1")));
        QCOMPARE(f.home()->tiles().size(), 1);
    }

    // A tile paints its own texts: it grows with a title that wraps, keeps its buttons inside, tells
    // assistive technology what it shows, and a tick of the countdown repaints the countdown alone, or
    // just its digits that changed.
    void tilePaintsItsContent()
    {
        ScreensFixture f;
        const QString longName = QStringLiteral("A customer whose name is long enough to wrap");
        int n = 0;
        for (const QString& user : {QStringLiteral("Guest"), longName}) {
            const QString console = n++ == 0 ? QStringLiteral("PS5 A") : QStringLiteral("PS5 B");
            RecordCompanion r = runningPlay(user, console, f.clock().now(), f.clock().now() + std::chrono::hours(1));
            r.canDeleteRecord = true;
            QVERIFY(f.db().insert(r).ok());
        }
        QVERIFY(f.waitForTiles(2));
        ConsoleTile* shortTile = f.tile(QStringLiteral("PS5 A"));
        ConsoleTile* longTile = f.tile(QStringLiteral("PS5 B"));
        QCOMPARE(longTile->titleText(), QStringLiteral("PS5 B (") + longName + QLatin1Char(')'));
        QVERIFY(longTile->sizeHint().height() > shortTile->sizeHint().height());
        for (ConsoleTile* tile : {shortTile, longTile}) {
            QTRY_COMPARE(tile->height(), tile->sizeHint().height());
            QVERIFY(tile->rect().contains(button(tile, QStringLiteral("addTimeButton"))->geometry()));
        }
        QCOMPARE(shortTile->accessibleName(), QStringLiteral("PS5 A (Guest)"));
        QCOMPARE(shortTile->accessibleDescription(), QStringLiteral("01:00:00 remaining, at 3:03 PM GMT"));

        QRegion painted;
        PaintSpy spy(shortTile, painted);
        QTest::qWait(50);
        painted = QRegion();
        f.advance(1s);
        QCOMPARE(shortTile->countdownText(), QStringLiteral("00:59:59"));
        QTRY_VERIFY(!painted.isEmpty());
        QTest::qWait(50);
        QCOMPARE(painted.boundingRect() | shortTile->countdownArea(), shortTile->countdownArea());
        QVERIFY(shortTile->accessibleDescription().startsWith(QStringLiteral("00:59:59 remaining")));
        // The next second changes the last digit only, and only that digit is drawn again.
        painted = QRegion();
        f.advance(1s);
        QCOMPARE(shortTile->countdownText(), QStringLiteral("00:59:58"));
        QTRY_VERIFY(!painted.isEmpty());
        QTest::qWait(50);
        const QRect digit = painted.boundingRect();
        QCOMPARE(digit | shortTile->countdownArea(), shortTile->countdownArea());
        QVERIFY2(digit.width() < shortTile->countdownArea().width() / 4, qPrintable(QString::number(digit.width())));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestPlayScreens tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_play_screens.moc"
