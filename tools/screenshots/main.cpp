// Renders every page the navigator can open, in the dark and the light theme, plus a few states
// worth reviewing (the admin-PIN gate with its error toast, the three toasts with the message bar,
// the collapsed panel), to PNG files. Runs offscreen over throw-away folders.

#include "books/BooksWriter.h"
#include "core/AccountProvider.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "net/ConnectivityCheck.h"
#include "notify/MessageArea.h"
#include "notify/Messenger.h"
#include "notify/Toast.h"
#include "play/PlayOperations.h"
#include "play/PlayRequests.h"
#include "play/PlayServices.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/AdminPinGate.h"
#include "shell/AppRoot.h"
#include "shell/Navigator.h"
#include "shell/PageRegistry.h"
#include "shell/Routes.h"
#include "startup/Assembly.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velmo;

namespace {

// The pictures show the program online.
class AlwaysOnline final : public ConnectivityCheck {
public:
    // Answers before it returns, so a caller has its result without waiting for the event loop.
    void check(QObject*, std::function<void(bool)> done) override { done(true); }
};

// Runs a nested event loop for the given time, so layouts, timers, animations and queued calls go
// on meanwhile. A plain sleep would block the thread and leave the picture as it was.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// QWidget::window() stops at the nearest window, and a dialog or toast is one itself. Climbing on
// through the parents leads from a toast over a dialog to the dialog, and from there to the main
// window.
QWidget* outerWindow(QWidget* w)
{
    QWidget* top = w->window();
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// The window as the user sees it: dialogs and toasts are windows of their own, drawn over it.
QImage grabAll(QWidget* window)
{
    // A grab draws the widget with its child widgets but not the other top-level windows, so those
    // are painted on afterwards.
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // Dialogs are painted in a first pass and toasts in a second. In a single pass a toast that
    // came before a dialog in the list would end up under that dialog's shade.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || outerWindow(top) != window)
            continue;
        if (qobject_cast<QDialog*>(top)) {
            const QPoint at = top->mapToGlobal(QPoint(0, 0)) - origin;
            painter.fillRect(image.rect(), QColor(0, 0, 0, 110)); // the dialog's shade over the page
            painter.drawPixmap(at, top->grab());
        }
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* toast = qobject_cast<Toast*>(top);
        if (!toast || !toast->isVisible() || outerWindow(toast) != window)
            continue;
        // For a window of its own, pos() is in screen coordinates, so taking away the main
        // window's origin gives the place in the image.
        const QPoint at = toast->pos() - origin;
        painter.save();
        // The grab is a full rectangle, so the toast's mask cuts it to shape. The mask is in the
        // toast's own coordinates and has to move along with it; the save and restore around this
        // keep the clip from the next toast.
        painter.setClipRegion(toast->mask().translated(at));
        painter.drawPixmap(at, toast->grab());
        painter.restore();
    }
    return image;
}

bool save(QWidget* window, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = grabAll(window).save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Builds the program over the given folder, or prints the reason and returns null. The folder must
// stay in place as long as the result is in use.
std::unique_ptr<Assembly> makeContext(const QString& dir)
{
    Assembly::Options options;
    // A set date and time keeps the clock's readings in the pictures the same from one run to the
    // next.
    options.clock = std::make_unique<ManualClock>(DateTime::fromLocal(2026, 12, 16, 14, 3, 7));
    AppPaths paths;
    paths.dataDir = dir + QStringLiteral("/data");
    paths.configDir = dir + QStringLiteral("/config");
    QDir().mkpath(paths.dataDir);
    QDir().mkpath(paths.configDir);
    options.paths = paths;
    options.seedInBackground = false;
    options.connectivity = std::make_unique<AlwaysOnline>();
    // A signed-in owner: the desk's pages, not the sign-in screen.
    options.account = std::make_unique<FixedAccount>(QStringLiteral("owner"));
    auto created = Assembly::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(created.error()));
        return nullptr;
    }
    return std::move(created).value();
}

// A lounge in the middle of an afternoon: consoles, four plays running, one paused, one finished.
void addSampleDay(Assembly& app)
{
    AppContext& ctx = app.ctx();
    const DateTime now = ctx.clock().now();
    const QStringList names{QStringLiteral("PS5 - 1"), QStringLiteral("PS5 - 2"), QStringLiteral("PS4 - 1"),
                            QStringLiteral("Xbox - 1"), QStringLiteral("PS5 - 3"), QStringLiteral("PS4 - 2")};
    for (const QString& name : names) {
        ConsoleCompanion c;
        c.name = name;
        c.addedDate = now;
        c.status = QStringLiteral("Free");
        c.consoleType = name.startsWith(QStringLiteral("PS4")) ? QStringLiteral("PS4") : QStringLiteral("PS5");
        (void)ctx.db().insert(c);
    }
    const QStringList customers{QStringLiteral("Ama"), QStringLiteral("Guest"), QStringLiteral("Yaw"), QStringLiteral("Esi")};
    // Customer i plays on console i, so the list of names must be at least as long as this one.
    // With four customers and six consoles, the last two consoles get no play.
    for (int i = 0; i < customers.size(); ++i) {
        StartPlayRequest r;
        r.console = names[i];
        r.customer = customers[i];
        r.picked = timeofday::make(0, 20 + 25 * i);
        r.multiplayer = i == 2;
        r.micSupport = i == 3;
        (void)app.play().ops().startPlay(r);
    }
}

// The owner's books of the week so far: charges on each console through the afternoons and
// evenings, sold by two attendants to regulars and guests, for the Reports page.
void addSampleBooks(Assembly& app)
{
    AppContext& ctx = app.ctx();
    BooksWriter books(ctx.db());
    // Every draw below moves the generator on, so adding, removing or reordering one changes all
    // the charges after it.
    QRandomGenerator random(27); // the same week in every picture
    const QStringList consoles {QStringLiteral("PS5 - 1"), QStringLiteral("PS5 - 2"), QStringLiteral("PS5 - 3"),
        QStringLiteral("PS4 - 1"), QStringLiteral("PS4 - 2"), QStringLiteral("Xbox - 1")};
    const QStringList customers {QStringLiteral("Ama"), QStringLiteral("Yaw"), QStringLiteral("Esi"),
        QStringLiteral("Kwame"), QStringLiteral("Guest"), QStringLiteral("Guest")};
    const DateTime now = ctx.clock().now();
    qint64 record = 1;
    for (int daysAgo = 2; daysAgo >= 0; --daysAgo) {
        const DateTime day = now - std::chrono::days(daysAgo);
        const LocalFields f = day.local();
        // Gives 14, 18 and 22 charges for two days ago, yesterday and today: 54 in all. The record
        // numbers run on across the days, from 1 to 54, so none repeats.
        for (int i = 0; i < 14 + 4 * (2 - daysAgo); ++i) {
            const int console = int(random.bounded(int(consoles.size())));
            // The upper bound is left out of the draw: hours run from 10 to 21, and the length
            // below is one to four half hours, 1800 to 7200 seconds.
            const int hour = 10 + int(random.bounded(12));
            const qint64 seconds = 1800 * (1 + random.bounded(4));
            ChargeItemData item;
            item.chargedAt = DateTime::fromLocal(int(f.year), f.month, f.day, hour, int(random.bounded(60)));
            item.day = formatDate(item.chargedAt, DateFormat::YearMonthDayLong);
            item.recordId = record++;
            item.console = consoles[console];
            // Takes the part before the first space: "PS5 - 1" gives "PS5".
            item.consoleType = consoles[console].section(QLatin1Char(' '), 0, 0);
            item.user = customers[int(random.bounded(int(customers.size())))];
            item.attendant = hour < 16 ? QStringLiteral("Kofi") : QStringLiteral("Abena");
            item.portionSeconds = seconds;
            // An hourly rate: 5400 seconds are 1.5 hours, which comes to 30 on a PS5 and 22.5 on
            // the others.
            item.amount = double(seconds) / 3600.0 * (item.consoleType == QStringLiteral("PS5") ? 20.0 : 15.0);
            item.kind = QStringLiteral("Time up");
            (void)books.recordCharge(item);
        }
        for (const auto& [kind, amount] : {std::pair {"Pay", 40.0}, {"Borrow", 15.0}}) {
            BalanceChangeData change;
            change.changedAt = DateTime::fromLocal(int(f.year), f.month, f.day, 12);
            change.customer = customers[daysAgo];
            change.kind = QString::fromLatin1(kind);
            change.amount = amount;
            (void)books.recordBalanceChange(change);
        }
    }
}

// Each theme gets a program and folder of its own, so the PIN and the narrow panel set near the
// end of one run don't show up in the next. Returns false if the program can't start or a picture
// can't be saved.
bool renderTheme(bool dark, const QString& folder)
{
    // Declared before the program so that it is destroyed after it: the folder is removed only
    // once the program that uses it is gone.
    QTemporaryDir dir;
    auto app = makeContext(dir.path());
    if (!app)
        return false;
    AppContext* ctx = &app->ctx();
    Preferences& prefs = ctx->prefs();
    prefs.set(pref::darkModeEnable, dark);
    prefs.set(pref::name, QStringLiteral("Kofi Mensah"));
    prefs.set(pref::hubName, QStringLiteral("Velmo Lounge"));
    prefs.set(pref::newVersion, true);
    ctx->setOnline(true);
    // Only the variable's presence counts, so even a value of 0 adds the samples.
    if (qEnvironmentVariableIsSet("VELMO_SCREENSHOT_SAMPLE_DAY")) {
        addSampleDay(*app);
        addSampleBooks(*app);
    }
    ctx->bookings().append(DocumentFields{{QStringLiteral("name"), QStringLiteral("Ama")},
                                       {QStringLiteral("console"), QStringLiteral("PS5 - 1")}});
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

    // Declared after the program, so it goes first, and with it the AppRoot it owns, which was
    // built on the program's context and pages.
    QMainWindow window;
    window.resize(1280, 800);
    auto* root = new AppRoot(*ctx, app->pages(), &window);
    window.setCentralWidget(root);
    window.show();
    settle(100);
    Navigator* navigator = root->navigator();
    bool ok = true;

    for (const QString& route : app->pages().routes()) {
        // Going back to the bottom before each push keeps pages from piling up; the home route is
        // pictured as that bottom page itself.
        navigator->popToBottom();
        if (route != route::home)
            navigator->push(route, Navigator::Transition::None);
        settle(60);
        // Unlike &&, this form calls save even after a failure, so one bad picture is remembered
        // without stopping the rest.
        ok &= save(&window, folder, route + QLatin1Char('-') + theme);
    }

    // The owner's report of the week so far, read off the UI thread.
    navigator->popToBottom();
    navigator->push(route::reports, Navigator::Transition::None);
    settle(60);
    // The picker and the scroll area are looked up by object name. If one isn't found its picture
    // is skipped, and the result stays true.
    if (auto* period = window.findChild<QComboBox*>(QStringLiteral("periodPicker"))) {
        period->setCurrentIndex(1);
        // The longer wait leaves time for the read on the other thread. A message bar that is up
        // by then is dismissed and given time to go, to keep it out of the report's picture.
        settle(1500);
        if (MessageBar* bar = root->messageArea()->current())
            bar->dismiss();
        settle(300);
        ok &= save(&window, folder, QStringLiteral("ReportsWeek-") + theme);
        // Further down: the occupancy map and the busiest customers.
        if (auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("reportScroll"))) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            settle(60);
            ok &= save(&window, folder, QStringLiteral("ReportsWeekMap-") + theme);
        }
    }

    // The start-play dialog over the home screen.
    navigator->popToBottom();
    settle(60);
    if (auto* add = window.findChild<QAbstractButton*>(QStringLiteral("addPlayButton"))) {
        add->click();
        settle(200);
        ok &= save(&window, folder, QStringLiteral("StartPlay-") + theme);
        // A dialog left open would be drawn, shade and all, over the pictures that follow.
        // topLevelWidgets returns a list of its own, so closing dialogs inside the loop doesn't
        // disturb the loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        settle(60);
    }

    // The owner's gate, refusing a wrong PIN.
    navigator->popToBottom();
    // The PIN is kept in encoded form and must be set before the gate opens. openFor may give
    // null, and then this picture is left out.
    prefs.set(pref::adminPin, encodePassword(QStringLiteral("4821")));
    if (auto* gate = AdminPinGate::openFor(*ctx, route::sales)) {
        settle(60);
        gate->findChild<QLineEdit*>(QStringLiteral("pinField"))->setText(QStringLiteral("1234"));
        gate->submit();
        // Waits for the toast's slide and a little longer, so it is caught at rest and not halfway
        // in.
        settle(Toast::kSlideMs + 150);
        ok &= save(&window, folder, QStringLiteral("AdminPinGate-") + theme);
        gate->reject();
        settle(60);
    }

    // The three kinds of toast and the message bar over the home screen.
    ctx->showErrorToast(nullptr, QStringLiteral("Wrong Password"));
    ctx->showSuccessToast(nullptr, QStringLiteral("PS5 - 1 is Added"));
    ctx->showInfoToast(nullptr, QStringLiteral("Set Time Mode Change\nRESET TIME"));
    ctx->showMessageBar(QStringLiteral("Failed To Connect To The Internet"));
    settle(Toast::kSlideMs + 150);
    ok &= save(&window, folder, QStringLiteral("Toasts-") + theme);
    // Toasts are windows of their own, so changing the page would not be enough to clear them from
    // the last picture.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<Toast*>(top))
            toast->dismiss();

    if (MessageBar* bar = root->messageArea()->current())
        bar->dismiss();

    // The narrow panel.
    prefs.set(pref::sidePanelResizeSmall, true);
    emit ctx->broadcasts().shellRefresh(true);
    navigator->push(route::records, Navigator::Transition::None);
    settle(60);
    ok &= save(&window, folder, QStringLiteral("Collapsed-") + theme);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is being constructed, so this has to come
    // first. A value set by the caller is kept, which allows a run on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // The light theme is drawn only if the whole dark one succeeded. Any failure ends in exit code
    // 1, for a calling script to see.
    const bool ok = renderTheme(true, folder) && renderTheme(false, folder);
    return ok ? 0 : 1;
}
