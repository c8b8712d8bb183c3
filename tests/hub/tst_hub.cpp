#include "cloud/DeferredDocumentStore.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "hub/ConsoleUpload.h"
#include "hub/HubCloud.h"
#include "hub/HubDirectory.h"
#include "hub/HubListener.h"
#include "hub/screens/BookedConsolesPage.h"
#include "hub/screens/BookingDeleteDialog.h"
#include "hub/screens/UploadConsoleDialog.h"
#include "notify/MessageArea.h"
#include "notify/MessageBar.h"
#include "shell/AppRoot.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "support/AppHarness.h"
#include "support/Await.h"
#include "support/GuiHelpers.h"
#include "support/RecordingNotifier.h"
#include "support/TestContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace velmo;
using test::await;

namespace {

// A desk signed in as an owner of its own (the emulator keeps every test's documents), writing to
// the Firestore emulator, or to `documentsAt` when given (a port where nothing answers).
struct Hub {
    QString uid;
    test::RecordingNotifier* notifier = nullptr;
    test::TestContext tc;

    explicit Hub(const char* name, const QString& documentsAt = {})
        : uid(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QDateTime::currentMSecsSinceEpoch())),
          tc(test::at(2026, 12, 16, 14, 3, 7), [this, documentsAt](Assembly::Options& options) {
              options.account = std::make_unique<FixedAccount>(uid);
              DocumentStoreOptions store;
              // A project of its own: the sign-up test writes the same directory document.
              store.endpoint.projectId = QStringLiteral("demo-velmo-hub");
              if (!documentsAt.isEmpty())
                  store.endpoint = DocumentEndpoint::emulator(documentsAt, store.endpoint.projectId);
              store.callTimeoutMs = 3000;
              options.documents = std::make_unique<DeferredDocumentStore>(store);
              auto recording = std::make_unique<test::RecordingNotifier>();
              notifier = recording.get();
              options.notifier = std::move(recording);
          })
    {
    }
    AppContext& ctx() { return tc.ctx(); }
    DocumentFields read(const QString& path)
    {
        const auto got = *await<Result<DocumentSnapshot>>([&](auto done) { ctx().documents().get(path, nullptr, done); });
        if (!got)
            qWarning("%s", qPrintable(got.error()));
        return got ? got->fields : DocumentFields {};
    }
    Status write(const QString& path, const DocumentFields& fields)
    {
        return *await<Status>([&](auto done) { ctx().documents().replace(path, fields, nullptr, done); });
    }
    void addConsole(const QString& name, const QString& type)
    {
        ConsoleCompanion console;
        console.name = name;
        console.addedDate = ctx().clock().now();
        console.status = QStringLiteral("Free");
        console.consoleType = type;
        QVERIFY(ctx().db().insert(console).ok());
    }
    QStringList notifications() const
    {
        QStringList out;
        for (const DesktopNotification& n : notifier->sent)
            out << n.title + QStringLiteral(": ") + n.body;
        return out;
    }
};

DocumentFields booking(const QString& name, const QString& console, int minute)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("console"), console},
            {QStringLiteral("date"), QDateTime(QDate(2026, 12, 16), QTime(13, minute), Qt::UTC)},
            {QStringLiteral("uid"), QStringLiteral("customer-") + name}};
}

DocumentSnapshot hubSnapshot(const DocumentFields& fields)
{
    return {QStringLiteral("hub/x"), true, fields, QDateTime::currentDateTimeUtc()};
}

DocumentArray arrayOf(const QList<DocumentFields>& entries)
{
    DocumentArray out;
    for (const DocumentFields& e : entries)
        out.append(e);
    return out;
}

} // namespace

class TestHub : public QObject {
    Q_OBJECT
private slots:
    // The upload's payload, and the console board after an upload and status changes: a change
    // replaces only its console's whole map.
    void consoleBoard()
    {
        Hub hub("board");
        hub.addConsole(QStringLiteral("PS5"), QStringLiteral("PS5"));
        hub.addConsole(QStringLiteral("PS 5"), QStringLiteral("PS5 Pro")); // same key: replaces the one before
        hub.addConsole(QStringLiteral("Xbox 1"), QStringLiteral("Xbox"));
        hub.addConsole(QStringLiteral("con soles"), QStringLiteral("TV")); // its key is overwritten by the names
        ConsoleUpload upload(hub.ctx());
        const auto plan = upload.plan();
        QVERIFY(plan.ok());
        QCOMPARE(plan->names, (QStringList {"PS5", "PS 5", "Xbox 1", "con soles"}));
        QSignalSpy refreshed(&hub.ctx().broadcasts(), &Broadcasts::shellRefresh);
        QSignalSpy relisten(&hub.ctx().broadcasts(), &Broadcasts::hubListener);
        QVERIFY(await<Status>([&](auto done) { upload.upload(*plan, nullptr, done); })->ok());
        QCOMPARE(hub.ctx().prefs().get(pref::uploadedConsole, false), true);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().first().toBool(), false);
        QCOMPARE(relisten.size(), 1);
        QCOMPARE(relisten.first().first().toBool(), true);

        const QString path = QStringLiteral("consoles/") + hub.uid;
        DocumentFields board = hub.read(path);
        QCOMPARE(board.keys(), (QStringList {"PS5", "Xbox1", "consoles"}));
        QCOMPARE(board.value("consoles").toArray(),
                 (DocumentArray {QStringLiteral("PS5"), QStringLiteral("PS 5"), QStringLiteral("Xbox 1"),
                                 QStringLiteral("con soles")}));
        QCOMPARE(board.value("PS5").value("console").toString(), QStringLiteral("PS 5"));
        QCOMPARE(board.value("PS5").value("consoleType").toString(), QStringLiteral("PS5 Pro"));
        QVERIFY(board.value("PS5").toMap().contains("endsAt"));

        HubCloud cloud(hub.ctx());
        QSignalSpy written(&cloud, &HubCloud::written);
        const DateTime end = DateTime::fromLocal(2026, 12, 16, 15, 0);
        cloud.setBusy(QStringLiteral("PS 5"), QStringLiteral("Ama"), end);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, test::kAwaitMs);
        QVERIFY(written.first().first().toBool());
        board = hub.read(path);
        const DocumentFields busy = board.value("PS5").toMap();
        QCOMPARE(busy.keys(), (QStringList {"console", "endTime", "status", "user"}));
        QCOMPARE(busy.value("status").toString(), QStringLiteral("Busy"));
        QCOMPARE(busy.value("user").toString(), QStringLiteral("Ama"));
        QCOMPARE(busy.value("endTime").toDateTime(), end.toQDateTime().toUTC());
        QCOMPARE(board.value("Xbox1").value("consoleType").toString(), QStringLiteral("Xbox"));

        cloud.setFree(QStringLiteral("PS 5"));
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, test::kAwaitMs);
        const DocumentFields free = hub.read(path).value("PS5").toMap();
        QCOMPARE(free.value("status").toString(), QStringLiteral("Free"));
        QVERIFY(free.value("user").isNull());
        QVERIFY(free.value("endTime").isNull());
    }

    // An online customer's paused play in the customer's own document, under this hub's key.
    void customerDocument()
    {
        Hub hub("customer");
        hub.ctx().prefs().set(pref::hubName, QStringLiteral("Velmo Lounge"));
        HubCloud cloud(hub.ctx());
        QSignalSpy written(&cloud, &HubCloud::written);
        const QString customer = hub.uid + QStringLiteral("-customer");
        const DateTime left = DateTime::fromLocal(2026, 12, 16, 0, 25);
        const DateTime at = DateTime::fromLocal(2026, 12, 16, 14, 3, 7);
        cloud.setPaused(customer, QStringLiteral("PS 5"), left, at);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, test::kAwaitMs);
        DocumentFields entry = hub.read(QStringLiteral("client/") + customer).value("VelmoLounge").toMap();
        QCOMPARE(entry.value("name").toString(), QStringLiteral("Velmo Lounge"));
        QCOMPARE(entry.value("pausedTime").value("console").toString(), QStringLiteral("PS 5"));
        QCOMPARE(entry.value("pausedTime").value("timeRemaining").toDateTime(), left.toQDateTime().toUTC());
        QCOMPARE(entry.value("pausedTime").value("date").toDateTime(), at.toQDateTime().toUTC());
        QCOMPARE(entry.value("amount").toString(), QStringLiteral("00.00"));
        QCOMPARE(entry.value("playTime").toInteger(-1), 0);
        QCOMPARE(entry.value("points").toInteger(-1), 0);
        QCOMPARE(entry.value("uid").toString(), hub.uid);

        cloud.setResumed(customer);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, test::kAwaitMs);
        entry = hub.read(QStringLiteral("client/") + customer).value("VelmoLounge").toMap();
        QVERIFY(entry.value("pausedTime").isNull());
        QCOMPARE(entry.value("uid").toString(), hub.uid);
    }

    // The snapshot handler's rules, one snapshot after another.
    void snapshots()
    {
        Hub hub("snapshots");
        HubListener listener(hub.ctx());
        AppContext& ctx = hub.ctx();
        ctx.prefs().set(pref::hubName, QStringLiteral("Old Name"));

        // No name: nothing changes.
        listener.handleSnapshot(hubSnapshot({{"bookedConsole", arrayOf({booking("Ama", "PS 5", 1)})}}));
        QCOMPARE(ctx.prefs().get(pref::hubName, QString()), QStringLiteral("Old Name"));
        QVERIFY(ctx.bookings().isEmpty());

        // The first snapshot announces the newest booking already there.
        const QList<DocumentFields> two {booking("Ama", "PS 5", 1), booking("Kofi", "Xbox 1", 2)};
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(two)}}));
        QCOMPARE(ctx.prefs().get(pref::hubName, QString()), QStringLiteral("Velmo Lounge"));
        QCOMPARE(ctx.bookings(), two);
        QTRY_COMPARE(hub.notifications(), QStringList {"Console Booked: Kofi just booked Xbox 1"});

        // Growth to three names the third; shrinking says nothing.
        QList<DocumentFields> three = two;
        three << booking("Esi", "PS 4", 3);
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(three)}}));
        QCOMPARE(hub.notifications().size(), 2);
        QCOMPARE(hub.notifications().last(), QStringLiteral("Console Booked: Esi just booked PS 4"));
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(two)}}));
        QCOMPARE(hub.notifications().size(), 2);
        QCOMPARE(ctx.bookings().size(), 2);

        // Online customers: each new one once; a missing field reads "null".
        const DocumentFields yaw {{"uid", QStringLiteral("c-yaw")}, {"name", QStringLiteral("Yaw")},
                                  {"email", QStringLiteral("yaw@example.com")}};
        const DocumentFields adjoa {{"uid", QStringLiteral("c-adjoa")}, {"name", QStringLiteral("Adjoa")},
                                    {"email", QStringLiteral("adjoa@example.com")}, {"photoUrl", nullptr}};
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")},
                                             {"onlineClients", DocumentArray {yaw}}}));
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")},
                                             {"onlineClients", DocumentArray {yaw, adjoa}}}));
        QCOMPARE(hub.notifications().mid(2),
                 (QStringList {"New Online User: Yaw just joined your hub", "New Online User: Adjoa just joined your hub"}));
        const auto rows = ctx.db().get<OnlineUserData>();
        QCOMPARE(rows->size(), 2);
        QCOMPARE(rows->first().photoUrl, QStringLiteral("null"));
        QCOMPARE(rows->first().owning, QStringLiteral("00.00"));
    }

    // The hub directory: this hub first, every other one after it in its order, its own old entry gone.
    void hubDirectory()
    {
        Hub hub("directory");
        const auto entry = [](const QString& name, const QString& uid) {
            return DocumentValue(DocumentFields {{"name", name}, {"uid", uid}});
        };
        QVERIFY(hub.write(QStringLiteral("global/hub"),
                          {{"hubs", DocumentArray {entry("Other A", "a"), entry("Old Name", hub.uid), entry("Other B", "b")}}})
                    .ok());
        QVERIFY(await<Status>([&](auto done) {
                    enterHubDirectory(hub.ctx(), hub.uid, QStringLiteral("Velmo Lounge"), nullptr, done);
                })->ok());
        QCOMPARE(hub.read(QStringLiteral("global/hub")).value("hubs").toArray(),
                 (DocumentArray {entry("Velmo Lounge", hub.uid), entry("Other A", "a"), entry("Other B", "b")}));
    }

    // The listener follows the hub document in the cloud.
    void listenerFollowsTheHub()
    {
        Hub hub("listener");
        test::AppHarness harness(hub.tc); // the home screen starts the listener
        hub.notifier = &harness.notifier(); // the window's recorder takes over
        QVERIFY(hub.write(QStringLiteral("hub/") + hub.uid,
                          {{"hubName", QStringLiteral("Velmo Lounge")},
                           {"bookedConsole", arrayOf({booking("Ama", "PS 5", 1)})}})
                    .ok());
        QTRY_COMPARE_WITH_TIMEOUT(hub.ctx().bookings().size(), 1, test::kAwaitMs);
        QTRY_COMPARE(hub.notifications(), QStringList {"Console Booked: Ama just booked PS 5"});
        QCOMPARE(hub.ctx().prefs().get(pref::hubName, QString()), QStringLiteral("Velmo Lounge"));
        // The connectivity check found no network (the window's fake says offline): the bar said so.
        QVERIFY(!hub.ctx().online());
        const auto bar = [&] {
            MessageBar* shown = harness.root().messageArea()->current();
            return shown ? shown->text() : QString();
        };
        QTRY_COMPARE(bar(), QStringLiteral("Failed To Connect To The Internet"));
        hub.tc.app().hub().handleFailure(QStringLiteral("UNAVAILABLE: Failed host lookup: 'firestore.example'"));
        QTRY_COMPARE(bar(), QStringLiteral("Failed To Fetch Latest Online User: No Internet Connection"));
    }

    // The booked consoles page and its delete dialog: passwords, the write-back of the rest (other
    // fields kept), the renumbering; a cloud that cannot be reached.
    void bookedConsoles()
    {
        for (const bool offline : {false, true}) {
            Hub hub("booked", offline ? QStringLiteral("127.0.0.1:9") : QString());
            AppContext& ctx = hub.ctx();
            ctx.prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
            const QList<DocumentFields> three {booking("Ama", "PS 5", 1), booking("Kofi", "Xbox 1", 2),
                                               booking("Esi", "PS 4", 3)};
            ctx.bookings() = three;
            test::AppHarness harness(hub.tc);
            harness.navigator().push(QString(route::booked));
            QTRY_VERIFY(qobject_cast<BookedConsolesPage*>(harness.navigator().currentPage()));
            auto* page = qobject_cast<BookedConsolesPage*>(harness.navigator().currentPage());
            QTableWidget* table = page->table();
            QCOMPARE(table->rowCount(), 3);
            QCOMPARE(table->item(2, 0)->text(), QStringLiteral("2"));
            QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Kofi"));
            QCOMPARE(table->item(1, 2)->text(), QStringLiteral("Xbox 1"));
            QVERIFY(!table->item(1, 3)->text().isEmpty());

            qobject_cast<QAbstractButton*>(table->cellWidget(1, 4))->click();
            auto* dialog = qobject_cast<BookingDeleteDialog*>(test::waitForDialog(QStringLiteral("bookingDeleteDialog")));
            QVERIFY(dialog);
            QCOMPARE(dialog->titleLabel()->text(),
                     QStringLiteral("Delete Kofi Booking"));
            // No attendant logged in: the field is closed; the admin PIN goes through "Yes, Delete".
            QVERIFY(!dialog->passwordField()->isEnabled());
            QCOMPARE(dialog->passwordField()->placeholderText(), QStringLiteral("Password Not Set"));
            auto* yes = test::find<QPushButton>(dialog, QStringLiteral("deleteButton"));
            dialog->passwordField()->setText(QStringLiteral("1111"));
            test::click(yes);
            QVERIFY(test::waitForToast(QStringLiteral("error"), QStringLiteral("Wrong Password")));
            QCOMPARE(ctx.bookings().size(), 3);
            dialog->passwordField()->setText(QStringLiteral("4821"));
            test::click(yes);
            QCOMPARE(ctx.bookings(), (QList<DocumentFields> {three[0], three[2]}));
            if (offline) {
                QVERIFY(test::waitForToast(QStringLiteral("error"),
                                           QStringLiteral("Failed to Delete Booking\nCheck internet Connection"),
                                           test::kAwaitMs));
                QVERIFY(dialog->isVisible());
                dialog->reject();
            } else {
                QPointer<BookingDeleteDialog> closing(dialog);
                QTRY_VERIFY_WITH_TIMEOUT(!closing || !closing->isVisible(), test::kAwaitMs);
                const DocumentFields stored = hub.read(QStringLiteral("hub/") + hub.uid);
                QCOMPARE(stored.value("bookedConsole").toArray(), arrayOf({three[0], three[2]}));

                // A snapshot took the booking away while its dialog was open: nothing else is deleted.
                qobject_cast<QAbstractButton*>(table->cellWidget(0, 4))->click();
                QPointer<QDialog> late = test::waitForDialog(QStringLiteral("bookingDeleteDialog"));
                QVERIFY(late);
                ctx.bookings() = {three[2]};
                test::find<QLineEdit>(late, QStringLiteral("passwordField"))->setText(QStringLiteral("4821"));
                test::click(test::find<QPushButton>(late, QStringLiteral("deleteButton")));
                QVERIFY(test::waitForToast(QStringLiteral("info"), QStringLiteral("This booking is no longer in the list")));
                QTRY_VERIFY(!late || !late->isVisible());
                QCOMPARE(ctx.bookings(), QList<DocumentFields> {three[2]});
                QCOMPARE(table->rowCount(), 1);
                ctx.bookings() = {three[0], three[2]};
                page->redraw();
            }
            QCOMPARE(table->rowCount(), 2);
            QCOMPARE(table->item(1, 0)->text(), QStringLiteral("1"));
            QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Esi"));
        }
    }
};

QTEST_MAIN(TestHub)
#include "tst_hub.moc"
