/*
 * Runs the whole program window over a prepared desk and drives it as a user would. The
 * constructor gives the context fakes for alarm, account, cloud and dialogs, fills the database
 * and only then builds the window. Tests wait for tiles, move the clock with advance() and start
 * plays by clicking through the real dialog, then check the result in the database or in the
 * fakes. Screens load and animate through the event loop, so the helpers wait with a time limit
 * rather than expect a result at once.
 */
#include "ScreensFixture.h"

#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "play/CountdownTicker.h"
#include "play/DeleteGraceTimers.h"
#include "play/screens/ConsoleTile.h"
#include "play/screens/HomeScreen.h"
#include "play/screens/StartPlayDialog.h"
#include "play/screens/TimeField.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "widgets/NamePicker.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace velmo::test {

// The context owns the fakes; the fixture keeps plain pointers to reach them. These are set while
// m_tc is being built, so they must stay declared before it, or their nullptr initializers would
// clear them afterwards.
ScreensFixture::ScreensFixture()
    : m_tc(at(2026, 12, 16, 14, 3, 7), [this](Assembly::Options& options) {
          auto alarm = std::make_unique<FakeAlarm>();
          m_alarm = alarm.get();
          options.alarm = std::move(alarm);
          options.account = std::make_unique<FixedAccount>(QStringLiteral("hub-owner-uid"));
          auto cloud = std::make_unique<CloudLog>();
          m_cloud = cloud.get();
          options.playCloud = std::move(cloud);
          auto dialogs = std::make_unique<ScriptedDialogs>();
          m_dialogs = dialogs.get();
          options.dialogs = std::move(dialogs);
      })
{
    addConsoleType(QStringLiteral("PS5"));
    addConsoleType(QStringLiteral("Xbox"));
    addConsole(QStringLiteral("PS5 A"), QStringLiteral("PS5"));
    addConsole(QStringLiteral("PS5 B"), QStringLiteral("PS5"));
    addConsole(QStringLiteral("XB 1"), QStringLiteral("Xbox"));
    // Built last, so that the types and consoles are already stored when the window comes up.
    m_harness = std::make_unique<AppHarness>(m_tc);
}

ScreensFixture::~ScreensFixture()
{
    // Toasts go first and then the window, both while the context they work with still exists.
    dismissToasts();
    m_harness.reset();
}

LocalDatabase& ScreensFixture::db()
{
    return ctx().db();
}

void ScreensFixture::addConsoleType(const QString& name, const QString& multiplayer)
{
    Prices prices;
    prices.multiplayer = multiplayer;
    QVERIFY(test::addConsoleType(db(), name, clock().now(), prices));
}

void ScreensFixture::addConsole(const QString& name, const QString& type)
{
    QVERIFY(test::addConsole(db(), name, type, clock().now()));
}

void ScreensFixture::addCustomer(const QString& name) { QVERIFY(test::addCustomer(db(), name, clock().now())); }

HomeScreen* ScreensFixture::home()
{
    // Entry 0 is the bottom of the navigation stack. The result is null when that entry is not a
    // home screen, so callers that can run early test for it.
    waitForTransitions(harness().navigator());
    return qobject_cast<HomeScreen*>(harness().navigator().entryWidget(0));
}

bool ScreensFixture::waitForTiles(int count)
{
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        // The home screen is looked up anew on each pass, since the widget may have been replaced
        // meanwhile. The short wait below lets events run, without which no tiles would arrive.
        if (HomeScreen* h = home(); h && h->tiles().size() == count)
            return true;
        QTest::qWait(10);
    }
    return false;
}

ConsoleTile* ScreensFixture::tile(const QString& console)
{
    // Needs a home screen that is already up, so wait for the tiles first. A console without a
    // tile gives null.
    for (ConsoleTile* t : home()->tiles())
        if (t->record().console == console)
            return t;
    return nullptr;
}

void ScreensFixture::advance(std::chrono::seconds by)
{
    // The clock moves before the tick and the check, because both must see the new time. The
    // events at the end let the screens react before the test looks at them.
    clock().advance(by);
    if (HomeScreen* h = home())
        h->ticker().tick();
    services().deleteGraceTimers().check();
    QCoreApplication::processEvents();
}

bool ScreensFixture::pick(NamePicker* picker, const QString& name)
{
    if (!picker)
        return false;
    // The names arrive later than the picker itself; searching before that would miss a name that
    // is about to appear.
    if (!QTest::qWaitFor([picker] { return !picker->isLoading(); }, 3000))
        return false;
    const int index = picker->comboBox()->findText(name);
    if (index < 0)
        return false;
    picker->comboBox()->setCurrentIndex(index);
    return true;
}

void ScreensFixture::startThroughDialog(const QString& console, std::optional<QTime> time)
{
    click(home()->addButton());
    auto* dialog = qobject_cast<StartPlayDialog*>(waitForDialog(QStringLiteral("startPlayDialog")));
    QVERIFY(dialog);
    // The dialog is visible before it is ready, and its fields are used only from here on.
    QVERIFY(QTest::qWaitFor([dialog] { return dialog->isReady(); }, 3000));
    // Without a time the time field is left as the dialog set it.
    if (time) {
        click(dialog->timeField());
        QDialog* picker = waitForDialog(QStringLiteral("timePicker"));
        QVERIFY(picker);
        auto* edit = picker->findChild<QTimeEdit*>(QStringLiteral("timePickerEdit"));
        edit->setTime(*time);
        click(picker->findChild<QPushButton*>(QStringLiteral("timePickerOk")));
    }
    QVERIFY(pick(dialog->findChild<NamePicker*>(QStringLiteral("consolePicker")), console));
    click(dialog->findChild<QPushButton*>(QStringLiteral("addButton")));
    // The dialog closes only once the start has gone through, so this wait also keeps the caller
    // from reading the database too early.
    QTRY_VERIFY(!dialog->isVisible());
}

RecordData ScreensFixture::record(qint64 id)
{
    return db().getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {id})).value();
}

RecordData ScreensFixture::recordOn(const QString& console)
{
    const auto rows = db().get<RecordData>(
        Query::filter(QStringLiteral("console = ?"), {console}).orderedBy(QStringLiteral("id"), true));
    // An empty record stands for both no play on the console and a failed read.
    return rows && !rows->isEmpty() ? rows->first() : RecordData {};
}

QString ScreensFixture::consoleStatus(const QString& name)
{
    return db().getSingle<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {name})).value().status;
}

QString ScreensFixture::dayTotal()
{
    const QString today = formatDate(clock().now(), DateFormat::YearMonthDayLong);
    const auto rows = db().get<FinancialData>(Query::filter(QStringLiteral("date = ?"), {today}));
    return rows && !rows->isEmpty() ? rows->first().money : QString();
}

} // namespace velmo::test
