// The frame around every screen: theme, navigation rules, side panel, admin-PIN gate, online
// indicator and restart, driven through the real widgets offscreen.

#include "account/AuthScreen.h"
#include "cloud/SecretVault.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "play/PackageSet.h"
#include "play/screens/PlayScreens.h"
#include "play/screens/TimeUpAlert.h"
#include "play/screens/TimeUpHandler.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/AdminPinGate.h"
#include "shell/AppRoot.h"
#include "shell/NavButton.h"
#include "shell/Navigator.h"
#include "shell/OnlineIndicator.h"
#include "shell/Routes.h"
#include "shell/SidePanel.h"
#include "startup/Entry.h"
#include "support/AppHarness.h"
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "support/LoadedLibraries.h"
#include "support/MemoryVault.h"
#include "support/OfflineDocumentStore.h"
#include "support/SilentAlarm.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeStyle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

// A desk without a Secret Service: every call to the keyring fails.
class NoKeyring final : public SecretVault {
public:
    void read(const QString&, Done done) override { fail(std::move(done)); }
    void write(const QString&, const QByteArray&, Done done) override { fail(std::move(done)); }
    void remove(const QString&, Done done) override { fail(std::move(done)); }

private:
    static void fail(Done done)
    {
        QTimer::singleShot(0, [done = std::move(done)] {
            done({Outcome::Failed, {}, QStringLiteral("The name org.freedesktop.secrets was not provided")});
        });
    }
};

// Counts the paint events of the widgets it watches.
class PaintCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    // Without a keyring the sign-in lives only as long as the program. Started again while neither
    // the sign-in service nor the documents can be reached, the desk shows the sign-in page, which
    // says that the cloud cannot be reached; a play that fell due while the program was closed
    // still rings, is charged (priced as this desk's last signed-in owner priced: the special
    // account's packages) and alerts over it, and Stop ends it.
    void duePlaysComeToTheirTimeUpOnTheSignInPage()
    {
        const DateTime now = test::at(2026, 12, 16, 14, 3, 7);
        // The earlier run: the owner of the special account was signed in at this desk.
        test::TestContext folders(
            now, [](Assembly::Options& o) { o.account = std::make_unique<FixedAccount>(specialAccountUid()); });
        LocalDatabase& earlier = folders.ctx().db();
        QVERIFY(test::addConsoleType(earlier, QStringLiteral("PS5"), now));
        QVERIFY(test::addConsole(earlier, QStringLiteral("PS5 A"), QStringLiteral("PS5"), now, QStringLiteral("Busy")));
        RecordCompanion r;
        r.user = QStringLiteral("Guest");
        r.console = QStringLiteral("PS5 A");
        r.timeRemaining = r.timePurchased = timeofday::make(2, 0);
        r.startTime = now - std::chrono::minutes(125);
        r.endTime = now - std::chrono::minutes(5);
        r.canDeleteRecord = false;
        r.timer = QStringLiteral("Timer");
        r.timePurchasedList = QString();
        r.multiplayer = r.micSupport = r.timeUp = r.deleted = r.timePaused = r.moneyAdded = r.bonus = false;
        const Result<qint64> id = earlier.insert(r);
        QVERIFY(id);
        folders.ctx().prefs().flush();

        QMainWindow window;
        Assembly::Options options;
        options.clock = std::make_unique<ManualClock>(now);
        options.paths = folders.paths();
        options.seedInBackground = false;
        options.notifier = std::make_unique<test::RecordingNotifier>();
        options.connectivity = std::make_unique<test::FakeConnectivityCheck>(); // offline
        options.vault = std::make_unique<NoKeyring>();
        options.authEndpoints = AuthEndpoints::emulator(QStringLiteral("127.0.0.1:9"), QStringLiteral("key"));
        options.documents = std::make_unique<test::OfflineDocumentStore>();
        auto alarm = std::make_unique<test::SilentAlarm>();
        test::SilentAlarm* rings = alarm.get();
        options.alarm = std::move(alarm);
        auto app = runEntry(window, std::move(options));
        QVERIFY(app);
        AppContext& ctx = app->ctx();
        window.show();
        QTRY_COMPARE(ctx.navigator()->routeNames(), QStringList {QString(route::auth)});
        auto* auth = qobject_cast<AuthScreen*>(ctx.navigator()->currentPage());
        QVERIFY(auth);
        QTRY_VERIFY(test::find<QLabel>(auth, QStringLiteral("cloudNotice"))->isVisible());

        TimeUpHandler& timeUp = app->playScreens().timeUp();
        QTRY_COMPARE(timeUp.openAlerts().size(), 1);
        TimeUpAlert* alert = timeUp.openAlerts().first();
        QCOMPARE(alert->record().id, *id);
        QCOMPARE(rings->rings, 1);
        QVERIFY(rings->isRinging());
        auto current
            = [&] { return ctx.db().getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {*id})).value(); };
        QCOMPARE(current().timeCost, 22.0); // 2 h: twice "noble" in the special account's packages
        const auto day = ctx.db().get<FinancialData>(
            Query::filter(QStringLiteral("date = ?"), {formatDate(now, DateFormat::YearMonthDayLong)}));
        QVERIFY(day && day->size() == 1);
        QCOMPARE(day->first().money, QStringLiteral("22.0"));

        test::click(test::find<QPushButton>(alert, QStringLiteral("stopButton")));
        QTRY_VERIFY(current().timeUp);
        QVERIFY(!rings->isRinging());
        const auto console
            = ctx.db().getSingle<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {QStringLiteral("PS5 A")}));
        QCOMPARE(console->status, QStringLiteral("Free"));
        // Answered once: nothing rings or alerts again on the same page.
        QTest::qWait(100);
        QVERIFY(timeUp.openAlerts().isEmpty());
        QCOMPARE(rings->rings, 1);
    }

    void cleanup() { dismissToasts(); }

    void themeColour_data();
    void themeColour();
    void collapseIsSharedAndKept();
    void navigationRules();
    void ownEntryDoesNothing();
    void footEntriesOpenAbove();
    void gateOpensTargetAbove_data();
    void gateOpensTargetAbove();
    void gateRefusesWrongPin();
    void gateWithoutPin();
    void adminSettingsGateOnlyWithPin();
    void bookingDotFollowsShellRefresh();
    void settingsDotAndAccountTitle();
    void onlineIndicator();
    void iconsDrawAtTheScaleAsked();
    void restartRebuildsEverything();
    void controlsCarryNames();
    void entryShowsRootAndStartupNotices();
    void supportAnswersModalDialogs();
    void fadeDrawsThePageOnce();
};

void TestShell::themeColour_data()
{
    QTest::addColumn<QStringList>("texts"); // empty: no preference
    QTest::addColumn<QColor>("shade500");
    QTest::addColumn<QColor>("shade50");
    QTest::addColumn<QColor>("shade900");

    const QColor green500(0x8B, 0xC3, 0x4A), green50(0xF1, 0xF8, 0xE9), green900(0x33, 0x69, 0x1E);
    QTest::newRow("built-in light green") << QStringList() << green500 << green50 << green900;
    const QColor halfBlue(0, 0, 255, 127); // 0.5 x 255 = 127.5, fraction dropped
    QTest::newRow("blue at half opacity")
        << QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("255"), QStringLiteral("0.5")}
        << halfBlue << halfBlue << halfBlue;
    const QColor orange(255, 87, 34, 255);
    QTest::newRow("opaque orange")
        << QStringList{QStringLiteral("255"), QStringLiteral("87"), QStringLiteral("34"), QStringLiteral("1.0")}
        << orange << orange << orange;
    QTest::newRow("not numbers falls back")
        << QStringList{QStringLiteral("red"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}
        << green500 << green50 << green900;
    QTest::newRow("out of range falls back")
        << QStringList{QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}
        << green500 << green50 << green900;
    QTest::newRow("three texts fall back")
        << QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("255")} << green500 << green50
        << green900;
}

void TestShell::themeColour()
{
    QFETCH(QStringList, texts);
    QFETCH(QColor, shade500);
    QFETCH(QColor, shade50);
    QFETCH(QColor, shade900);
    TestContext tc;
    if (!texts.isEmpty())
        tc.ctx().prefs().set(pref::color, texts);
    const Theme theme = Theme::fromPreferences(tc.ctx().prefs());
    QCOMPARE(theme.primary(), shade500);
    QCOMPARE(theme.swatch().shade(50), shade50);
    QCOMPARE(theme.swatch().shade(900), shade900);
    QVERIFY(theme.dark()); // the first-run default
}

void TestShell::collapseIsSharedAndKept()
{
    TestContext tc;
    AppHarness app(tc);
    QVERIFY(!currentSidePanel(tc.ctx())->isCollapsed());
    QCOMPARE(currentSidePanel(tc.ctx())->width(), SidePanel::kExpandedWidth);

    selectEntry(tc.ctx(), nav::records);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, route::records}));
    selectEntry(tc.ctx(), nav::toggle);
    QVERIFY(currentSidePanel(tc.ctx())->isCollapsed());
    QCOMPARE(tc.ctx().prefs().get(pref::sidePanelResizeSmall), std::optional<bool>(true));
    // The home page below heard the shell refresh too.
    auto* homePanel = app.navigator().entryWidget(0)->findChild<SidePanel*>();
    QVERIFY(homePanel->isCollapsed());
    QCOMPARE(homePanel->width(), SidePanel::kCollapsedWidth);

    selectEntry(tc.ctx(), nav::users);
    QVERIFY(currentSidePanel(tc.ctx())->isCollapsed());

    QVERIFY(app.restart());
    QVERIFY(currentSidePanel(tc.ctx())->isCollapsed());

    selectEntry(tc.ctx(), nav::toggle);
    QVERIFY(!currentSidePanel(tc.ctx())->isCollapsed());
    QCOMPARE(tc.ctx().prefs().get(pref::sidePanelResizeSmall), std::optional<bool>(false));
}

void TestShell::navigationRules()
{
    TestContext tc;
    AppHarness app(tc);
    QPointer<QWidget> home = app.navigator().currentPage();
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});

    selectEntry(tc.ctx(), nav::records);
    QPointer<QWidget> records = app.navigator().currentPage();
    selectEntry(tc.ctx(), nav::users);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, route::users}));
    QTRY_VERIFY(records.isNull()); // replaced, not kept underneath
    QVERIFY(!home.isNull());
    QVERIFY(!home->isVisible());

    selectEntry(tc.ctx(), nav::home);
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});
    QCOMPARE(app.navigator().currentPage(), home.data()); // the same home screen, alive all along
    QVERIFY(home->isVisible());
}

void TestShell::ownEntryDoesNothing()
{
    TestContext tc;
    AppHarness app(tc);
    selectEntry(tc.ctx(), nav::home);
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});

    selectEntry(tc.ctx(), nav::consoles);
    QWidget* consoles = app.navigator().currentPage();
    selectEntry(tc.ctx(), nav::consoles);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, route::consoles}));
    QCOMPARE(app.navigator().currentPage(), consoles);
    QVERIFY(currentSidePanel(tc.ctx())->entry(nav::consoles)->isSelected());
}

void TestShell::footEntriesOpenAbove()
{
    TestContext tc;
    AppHarness app(tc);
    selectEntry(tc.ctx(), nav::records);
    selectEntry(tc.ctx(), nav::settings);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, route::records, route::settings}));
    selectEntry(tc.ctx(), nav::account);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, route::records, route::settings, route::account}));
    // Elsewhere than on the home screen, a page of the list replaces the one in front.
    selectEntry(tc.ctx(), nav::pausedTime);
    QCOMPARE(stackOf(tc.ctx()),
             (QStringList{route::home, route::records, route::settings, route::pausedTime}));
    selectEntry(tc.ctx(), nav::home);
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});
}

void TestShell::gateOpensTargetAbove_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressEnter");
    QTest::newRow("exact, Open") << QStringLiteral("4821") << false;
    QTest::newRow("blanks around, Open") << QStringLiteral("  4821  ") << false;
    QTest::newRow("blanks around, Enter") << QStringLiteral(" 4821 ") << true;
}

void TestShell::gateOpensTargetAbove()
{
    QFETCH(QString, typed);
    QFETCH(bool, pressEnter);
    TestContext tc;
    tc.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
    AppHarness app(tc);

    selectEntry(tc.ctx(), nav::sales);
    QPointer<QDialog> gate = waitForDialog(QStringLiteral("adminPinGate"));
    QVERIFY(gate);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, QStringLiteral("AdminPinGate")}));
    QCOMPARE(find<QLabel>(gate, QStringLiteral("pinLabel"))->text(), QStringLiteral("Enter Admin Password"));
    auto* field = find<QLineEdit>(gate, QStringLiteral("pinField"));
    QVERIFY(field->isEnabled());
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    typeText(field, typed);
    if (pressEnter)
        QTest::keyClick(field, Qt::Key_Return);
    else
        click(find<QAbstractButton>(gate, QStringLiteral("openButton")));

    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, QStringLiteral("AdminPinGate"), route::sales}));
    QVERIFY(visibleToasts().isEmpty());
    // The gate is under the page, not closed: it keeps what was typed.
    QVERIFY(gate);
    QVERIFY(!gate->isVisible());
    QCOMPARE(field->text(), typed);

    selectEntry(tc.ctx(), nav::home);
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});
    QTRY_VERIFY(gate.isNull());
}

void TestShell::gateRefusesWrongPin()
{
    TestContext tc;
    tc.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
    AppHarness app(tc);
    selectEntry(tc.ctx(), nav::sales);
    QDialog* gate = waitForDialog(QStringLiteral("adminPinGate"));
    QVERIFY(gate);
    auto* field = find<QLineEdit>(gate, QStringLiteral("pinField"));
    typeText(field, QStringLiteral("4822"));
    click(find<QAbstractButton>(gate, QStringLiteral("openButton")));

    QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Invalid Admin Password")));
    QVERIFY(gate->isVisible());
    QCOMPARE(field->text(), QStringLiteral("4822"));
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, QStringLiteral("AdminPinGate")}));

    // An empty field is refused the same way.
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(visibleToasts().size(), 2);

    // The gate checks the PIN it read when it opened: one changed meanwhile counts from the next opening.
    tc.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("4822")));
    typeText(field, QStringLiteral("4822"));
    click(find<QAbstractButton>(gate, QStringLiteral("openButton")));
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, QStringLiteral("AdminPinGate")}));

    click(find<QAbstractButton>(gate, QStringLiteral("closeButton")));
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});
}

void TestShell::gateWithoutPin()
{
    TestContext tc;
    AppHarness app(tc);
    selectEntry(tc.ctx(), nav::sales);
    QDialog* gate = waitForDialog(QStringLiteral("adminPinGate"));
    QVERIFY(gate);
    QCOMPARE(find<QLabel>(gate, QStringLiteral("pinLabel"))->text(), QStringLiteral("Admin Password Not Set"));
    QVERIFY(!find<QLineEdit>(gate, QStringLiteral("pinField"))->isEnabled());
    QVERIFY(!find<QAbstractButton>(gate, QStringLiteral("openButton"))->isEnabled());
    // Even a direct submit cannot get through.
    static_cast<AdminPinGate*>(gate)->submit();
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, QStringLiteral("AdminPinGate")}));
    click(find<QAbstractButton>(gate, QStringLiteral("closeButton")));
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});
}

void TestShell::adminSettingsGateOnlyWithPin()
{
    TestContext tc;
    AppHarness app(tc);
    selectEntry(tc.ctx(), nav::adminSettings);
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, route::adminSettings}));

    selectEntry(tc.ctx(), nav::home);
    tc.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("77")));
    selectEntry(tc.ctx(), nav::adminSettings);
    QDialog* gate = waitForDialog(QStringLiteral("adminPinGate"));
    QVERIFY(gate);
    typeText(find<QLineEdit>(gate, QStringLiteral("pinField")), QStringLiteral("77"));
    click(find<QAbstractButton>(gate, QStringLiteral("openButton")));
    QCOMPARE(stackOf(tc.ctx()), (QStringList{route::home, QStringLiteral("AdminPinGate"), route::adminSettings}));
}

void TestShell::bookingDotFollowsShellRefresh()
{
    TestContext tc;
    AppHarness app(tc);
    selectEntry(tc.ctx(), nav::records);
    auto bookedDot = [&](int entryIndex) {
        return app.navigator().entryWidget(entryIndex)->findChild<SidePanel*>()->entry(nav::booked)->hasDot();
    };
    QVERIFY(!bookedDot(0));
    QVERIFY(!bookedDot(1));

    // A booking alone changes nothing until the panels are told to rebuild.
    tc.ctx().bookings().append(DocumentFields{{QStringLiteral("name"), QStringLiteral("Ama")},
                                           {QStringLiteral("console"), QStringLiteral("PS5 - 1")}});
    QVERIFY(!bookedDot(1));
    emit tc.ctx().broadcasts().shellRefresh(true);
    QVERIFY(bookedDot(0));
    QVERIFY(bookedDot(1));
    QVERIFY(!currentSidePanel(tc.ctx())->entry(nav::sales)->hasDot());

    tc.ctx().bookings().clear();
    emit tc.ctx().broadcasts().shellRefresh(false);
    QVERIFY(!bookedDot(0));
    QVERIFY(!bookedDot(1));
}

void TestShell::settingsDotAndAccountTitle()
{
    TestContext tc;
    tc.ctx().prefs().set(pref::newVersion, true);
    tc.ctx().prefs().set(pref::name, QStringLiteral("Kofi Mensah"));
    AppHarness app(tc);
    SidePanel* panel = currentSidePanel(tc.ctx());
    QVERIFY(panel->entry(nav::settings)->hasDot());
    QVERIFY(!panel->entry(nav::adminSettings)->hasDot());
    NavButton* account = panel->entry(nav::account);
    QCOMPARE(account->text(), QStringLiteral("Kofi Mensah"));
    QCOMPARE(accessibleNameOf(account), QStringLiteral("Kofi Mensah"));

    selectEntry(tc.ctx(), nav::toggle);
    QVERIFY(currentSidePanel(tc.ctx())->entry(nav::settings)->hasDot()); // over the icon now
    tc.ctx().prefs().set(pref::newVersion, false);
    emit tc.ctx().broadcasts().shellRefresh(false);
    QVERIFY(!currentSidePanel(tc.ctx())->entry(nav::settings)->hasDot());
}

void TestShell::onlineIndicator()
{
    TestContext tc;
    AppHarness app(tc);
    QPointer<OnlineIndicator> indicator = find<OnlineIndicator>(&app.window(), QStringLiteral("onlineIndicator"));
    QVERIFY(indicator);
    QVERIFY(!indicator->showsOnline());
    QCOMPARE(indicator->toolTip(), QStringLiteral("Application is Offline"));
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Application is Offline"));
    auto* timer = indicator->findChild<QTimer*>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 10000);

    app.connectivity().answer = true;
    indicator->checkNow();
    QTRY_VERIFY(indicator->showsOnline());
    QVERIFY(tc.ctx().online());
    QCOMPARE(indicator->toolTip(), QStringLiteral("Application is online"));

    app.connectivity().answer = false;
    indicator->checkNow();
    QTRY_VERIFY(!indicator->showsOnline());
    QVERIFY(!tc.ctx().online());

    // A check that finds what is shown already draws nothing again.
    QTRY_VERIFY(indicator->isVisible());
    QCoreApplication::processEvents();
    PaintCounter paints;
    indicator->installEventFilter(&paints);
    bool answered = false;
    indicator->checkNow();
    QTimer::singleShot(0, indicator, [&] { answered = true; }); // runs after the check's answer
    QTRY_VERIFY(answered);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    indicator->removeEventFilter(&paints);

    // A new indicator shows the flag as it stands; an answer that arrives after its indicator
    // went away still updates the flag.
    app.connectivity().answer = true;
    indicator->checkNow();
    delete indicator;
    QTRY_VERIFY(tc.ctx().online());
    OnlineIndicator fresh(tc.ctx());
    QVERIFY(fresh.showsOnline());
}

// Icons are drawn when a size and scale are asked for: sharp on dense screens, never larger than
// their own size, greyed when disabled, in their colour wherever the shape is.
void TestShell::iconsDrawAtTheScaleAsked()
{
    const QColor red(0xE5, 0x39, 0x35);
    const QIcon icon = icons::icon(u"play-delete", red, 18);
    QCOMPARE(icon.actualSize(QSize(24, 24)), QSize(18, 18));
    QCOMPARE(icon.pixmap(QSize(24, 24), 1.0).size(), QSize(18, 18));
    QCOMPARE(icon.pixmap(QSize(18, 18), 2.0).size(), QSize(36, 36));
    QCOMPARE(icon.pixmap(QSize(12, 12), 1.0).size(), QSize(12, 12));

    const QImage normal = icon.pixmap(QSize(18, 18), 1.0).toImage();
    const QImage disabled = icon.pixmap(QSize(18, 18), 1.0, QIcon::Disabled).toImage();
    QVERIFY(normal != disabled);
    int inked = 0;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x)
            if (const QColor c = normal.pixelColor(x, y); c.alpha() == 255) {
                QCOMPARE(c.rgb(), red.rgb());
                ++inked;
            }
    QVERIFY(inked > 10);
    // The same shape in another colour covers the same pixels.
    const QImage blue = icons::pixmap(u"play-delete", Qt::blue, 18).toImage();
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x)
            QCOMPARE(blue.pixelColor(x, y).alpha(), normal.pixelColor(x, y).alpha());
}

void TestShell::restartRebuildsEverything()
{
    TestContext tc;
    AppHarness app(tc);
    QVERIFY(app.root().theme().dark());
    // The look is the application's style: password fields show bullets.
    QLineEdit password(&app.root());
    password.setEchoMode(QLineEdit::Password);
    password.setText(QStringLiteral("abc"));
    QCOMPARE(password.displayText(), QString(3, QChar(0x2022)));
    selectEntry(tc.ctx(), nav::records);
    QPointer<QWidget> home = app.navigator().entryWidget(0);
    QPointer<QWidget> records = app.navigator().currentPage();

    tc.ctx().prefs().set(pref::darkModeEnable, false);
    tc.ctx().prefs().set(pref::color, QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("255"),
                                                  QStringLiteral("1")});
    QVERIFY(app.restart());
    QCOMPARE(stackOf(tc.ctx()), QStringList{route::home});
    QTRY_VERIFY(home.isNull() && records.isNull());
    QVERIFY(!app.root().theme().dark());
    QCOMPARE(app.root().theme().primary(), QColor(0, 0, 255));
    QCOMPARE(app.window().palette().color(QPalette::Window), app.root().theme().background());
    const auto* style = qobject_cast<const ThemeStyle*>(QApplication::style());
    QVERIFY(style);
    QVERIFY(style->theme() == app.root().theme());
    QCOMPARE(app.root().generation(), 2);

    // Several requests in one turn rebuild once.
    tc.ctx().restartApp();
    tc.ctx().restartApp();
    QTRY_COMPARE(app.root().generation(), 3);
    QTest::qWait(50);
    QCOMPARE(app.root().generation(), 3);
}

void TestShell::controlsCarryNames()
{
    TestContext tc;
    tc.ctx().prefs().set(pref::adminPin, encodePassword(QStringLiteral("1")));
    AppHarness app(tc);
    auto checkControls = [](QWidget* top, const QString& where) {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
                continue;
            QVERIFY2(!w->objectName().isEmpty(), qPrintable(where + QStringLiteral(": a control has no object name")));
            // What assistive technology reads: a name set where it differs from the text, else the text.
            const QString name = accessibleNameOf(w);
            QVERIFY2(!name.isEmpty(), qPrintable(where + QStringLiteral(": ") + w->objectName()));
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
                QCOMPARE(name, b->text());
        }
    };
    // The frame's own controls on every page; the pages themselves only while they are the stand-ins.
    for (const NavEntry& e : topNavEntries()) {
        if (e.index == nav::sales || e.index == nav::reports)
            continue;
        selectEntry(tc.ctx(), e.index);
        waitForTransitions(app.navigator());
        QWidget* page = app.navigator().currentPage();
        const bool standIn = page->inherits("velmo::PlaceholderPage");
        checkControls(standIn ? page : currentSidePanel(tc.ctx()), QString(e.route));
    }
    selectEntry(tc.ctx(), nav::sales);
    QDialog* gate = waitForDialog(QStringLiteral("adminPinGate"));
    QVERIFY(gate);
    checkControls(gate, QStringLiteral("gate"));
}

void TestShell::entryShowsRootAndStartupNotices()
{
    QTemporaryDir dir;
    AppPaths paths;
    paths.dataDir = dir.filePath(QStringLiteral("data"));
    paths.configDir = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(paths.dataDir);
    QDir().mkpath(paths.configDir);
    QFile garbage(paths.preferencesPath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("{ not json");
    garbage.close();

    QMainWindow window;
    Assembly::Options options;
    options.paths = paths;
    options.seedInBackground = false;
    options.notifier = std::make_unique<RecordingNotifier>();
    options.connectivity = std::make_unique<FakeConnectivityCheck>();
    QMap<QString, QByteArray> keyring; // nobody signed in
    options.vault = std::make_unique<test::MemoryVault>(&keyring);
    std::unique_ptr<Assembly> assembled = runEntry(window, std::move(options));
    QVERIFY(assembled);
    AppContext* ctx = &assembled->ctx();
    QVERIFY(qobject_cast<AppRoot*>(window.centralWidget()));
    QCOMPARE(ctx->interfaceRoot(), window.centralWidget());
    QCOMPARE(stackOf(*ctx), QStringList{route::starting});
    window.show();
    // Once the keyring says nobody is signed in: the sign-in screen, and the notice stays in front.
    QTRY_COMPARE(stackOf(*ctx), QStringList{route::auth});
    // Qt Network (and what it brings) is loaded with the first web request, not to show the window.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!test::isLibraryLoaded(QStringLiteral("libQt6Network.so")));
    // Nor are the Reports page's charts and printing, until that page opens.
    QVERIFY(!test::isLibraryLoaded(QStringLiteral("libQt6Charts.so")));
    QVERIFY(!test::isLibraryLoaded(QStringLiteral("libQt6PrintSupport.so")));
    bool answered = false;
    ctx->http().get(HttpGet {QUrl(QStringLiteral("http://127.0.0.1:1/")), 2000, false}, nullptr,
                    [&answered](const HttpAnswer&) { answered = true; });
    QTRY_VERIFY(answered);
    QVERIFY(test::isLibraryLoaded(QStringLiteral("libvelmo-net.so")));
    QVERIFY(test::isLibraryLoaded(QStringLiteral("libQt6Network.so")));

    // The unreadable settings file is told once, in front of the first page.
    QDialog* notice = waitForDialog(QStringLiteral("startupNotice"));
    QVERIFY(notice);
    QVERIFY(qobject_cast<QMessageBox*>(notice)->text().contains(QStringLiteral("settings file")));
    QVERIFY(ctx->takeNotices().isEmpty());
    assembled.reset(); // the screens go with the program, before the window
    QVERIFY(!window.centralWidget());
}

// Later GUI tests rely on this helper for dialogs run with exec(): it must answer them, and its
// watchdog must end one the answer left open instead of hanging the test.
void TestShell::supportAnswersModalDialogs()
{
    QDialog asked;
    asked.setObjectName(QStringLiteral("askedDialog"));
    QString seen;
    answerNextDialog([&](QDialog* d) {
        seen = d->objectName();
        d->accept();
    });
    QCOMPARE(asked.exec(), int(QDialog::Accepted));
    QCOMPARE(seen, QStringLiteral("askedDialog"));

    QDialog ignored;
    answerNextDialog([](QDialog*) {}, 300);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still open")));
    QCOMPARE(ignored.exec(), int(QDialog::Rejected));
}

// A page fades in as a picture: the frames of the fade paint neither the page's widgets nor those
// of the page under it; the live page shows when the fade ends.
void TestShell::fadeDrawsThePageOnce()
{
    class PaintCounter : public QObject {
    public:
        int paints = 0;
        void watch(QWidget* root)
        {
            root->installEventFilter(this);
            for (QWidget* w : root->findChildren<QWidget*>())
                w->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };
    TestContext tc;
    AppHarness app(tc);
    Navigator& navigator = app.navigator();
    waitForTransitions(navigator);
    QWidget* home = navigator.currentPage();
    QWidget* page = navigator.push(route::records);
    QVERIFY(navigator.isAnimating());
    PaintCounter counter;
    counter.watch(page);
    counter.watch(home);
    // Frames of the fade, drawn at once: no turn of the event loop lets the fade end meanwhile.
    for (int frame = 0; frame < 3; ++frame)
        navigator.repaint();
    QCOMPARE(counter.paints, 0);
    waitForTransitions(navigator);
    QTRY_VERIFY(!navigator.findChild<QWidget*>(QStringLiteral("fadeCover")));
    QVERIFY(page->isVisible());
    QVERIFY(!page->graphicsEffect());
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
