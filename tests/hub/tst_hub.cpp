/*
 * Tests how a desk keeps its cloud documents and its screens in step: console boards, customer
 * entries, bookings, online customers and the shared hub directory. All tests but the start play
 * one build a Hub, which joins a test context to a document store whose reads can be held back and
 * to a recorder of desktop notifications. A test then either hands snapshots straight to a
 * HubListener, or writes the desk's document and waits for the running program to follow. Results
 * are read back from the store, the local database, the preferences, the recorder or the widgets.
 * Notifications pile up in one recorder within a test, so its steps depend on their order and
 * later checks count from the earlier ones.
 */
#include "cloud/DeferredDocumentStore.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "hub/Bookings.h"
#include "hub/ConsoleUpload.h"
#include "hub/HubCloud.h"
#include "hub/HubDirectory.h"
#include "hub/HubListener.h"
#include "hub/screens/BookedConsolesPage.h"
#include "hub/screens/BookingDeleteDialog.h"
#include "hub/screens/UploadConsoleDialog.h"
#include "notify/MessageArea.h"
#include "notify/MessageBar.h"
#include "play/screens/HomeScreen.h"
#include "play/screens/StartPlayDialog.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"
#include "shell/AppRoot.h"
#include "shell/NavButton.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "shell/SidePanel.h"
#include "support/AppHarness.h"
#include "support/Await.h"
#include "support/GuiHelpers.h"
#include "support/RecordingNotifier.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using test::await;

// What QCOMPARE prints for a value that differs.
namespace velmo {
// QCOMPARE finds this overload by argument-dependent lookup, which is why it sits in the namespace
// of DocumentValue and not in the anonymous one below. QtTest frees the result with delete[], so
// it has to be a fresh qstrdup copy; the temporary byte array is gone when the statement ends.
char* toString(const DocumentValue& value)
{
    return qstrdup(value.toText().toUtf8().constData());
}
} // namespace velmo

namespace {

// A document store whose reads answer only when the test lets them: a desk whose read of a document
// is overtaken by another desk's write, as a slow network makes it.
class HeldReads final : public QObject, public DocumentStore {
public:
    // Takes ownership of the store it wraps; every call ends up there.
    explicit HeldReads(std::unique_ptr<DocumentStore> inner) : m_inner(std::move(inner)) { }

    // Looked at when an answer arrives, not when the read is asked for. A read begun before the
    // flag is set is therefore held too if its answer comes later.
    bool holding = false;
    // Answers every read held so far.
    void release()
    {
        // Cleared before the answers run, so that a further read started by one of them passes
        // straight through instead of being held with nobody left to release it.
        holding = false;
        // The list is emptied before the first answer is called. An answer that leads to another
        // held read then can't change the list being walked, and a second release has nothing to
        // repeat.
        for (auto& answer : std::exchange(m_held, {}))
            answer();
    }
    // Lets a test wait until a read has been answered by the inner store and is parked here, which
    // is the moment from which its content can go stale.
    qsizetype held() const { return m_held.size(); }

    // The read itself goes out at once; what waits is the answer. The context is handed to the
    // inner store alone, so an answer already held runs at release whatever became of it, and what
    // the callback uses has to live until then.
    void get(const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done) override
    {
        m_inner->get(path, context, [this, done](Result<DocumentSnapshot> got) {
            if (!holding)
                return done(std::move(got));
            // Keeps a copy of the result as the inner store gave it. When released, the caller
            // gets the document as it was at that earlier moment, not as it is now.
            m_held.append([done, got] { done(got); });
        });
    }
    // Writes are passed on at once even while reads are held. This is what lets one desk's write
    // overtake its own or another desk's pending read.
    void replace(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override
    {
        m_inner->replace(path, fields, context, std::move(done));
    }
    void merge(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override
    {
        m_inner->merge(path, fields, context, std::move(done));
    }
    void create(
        const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done) override
    {
        m_inner->create(path, fields, context, std::move(done));
    }
    void changeArrays(const QString& path, const QList<ArrayChange>& changes, QObject* context,
        std::function<void(Status)> done) override
    {
        m_inner->changeArrays(path, changes, context, std::move(done));
    }
    void remove(const QString& path, QObject* context, std::function<void(Status)> done) override
    {
        m_inner->remove(path, context, std::move(done));
    }
    // Queries are not held back, nor are the snapshots of listen below; holding concerns get
    // alone.
    void query(const DocumentQuery& query, QObject* context,
        std::function<void(Result<QList<DocumentSnapshot>>)> done) override
    {
        m_inner->query(query, context, std::move(done));
    }
    // The handle returned is the inner store's own, so stopListening can pass it back without
    // translating it.
    Handle listen(const QString& path, QObject* context, std::function<void(const DocumentSnapshot&)> snapshot,
        std::function<void(const QString&)> failed) override
    {
        return m_inner->listen(path, context, std::move(snapshot), std::move(failed));
    }
    void stopListening(Handle handle) override { m_inner->stopListening(handle); }

private:
    std::unique_ptr<DocumentStore> m_inner;
    // Answers in the order they arrived, each bound to its own result.
    QList<std::function<void()>> m_held;
};

// A desk signed in as an owner of its own (the emulator keeps every test's documents), writing to
// the Firestore emulator, or to `documentsAt` when given (a port where nothing answers).
struct Hub {
    // Declared before tc on purpose. Members are initialised in this order, and the setup function
    // given to tc reads uid and fills in notifier and reads; if those two came after tc, their
    // null initialisers would wipe out the pointers it had just set.
    QString uid;
    // Not owned: the recorder belongs to the assembled program. Tests that open a window point
    // this at the window's own recorder instead, because the notifications go there from then on.
    test::RecordingNotifier* notifier = nullptr;
    // Not owned either; it points into the store that was moved into the program's options.
    HeldReads* reads = nullptr;
    // The setup function captures this Hub's address, so a Hub has to stay where it was built and
    // must not be copied or moved.
    test::TestContext tc;

    // `project`: the emulator project the desk writes to; the tests share one unless they need a fresh one.
    explicit Hub(
        const char* name, const QString& documentsAt = {}, const QString& project = QStringLiteral("demo-velmo-hub"))
        : uid(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QDateTime::currentMSecsSinceEpoch())),
          tc(test::at(2026, 12, 16, 14, 3, 7), [this, documentsAt, project](Assembly::Options& options) {
              // The uid is also the key of the desk's documents: the tests look for them under
              // hub/ and consoles/ followed by this value. The time stamp in it keeps a run away
              // from what earlier runs left in the emulator.
              options.account = std::make_unique<FixedAccount>(uid);
              DocumentStoreOptions store;
              store.endpoint.projectId = project;
              // The whole endpoint is replaced here, so the project chosen above has to be passed
              // along or it would be lost.
              if (!documentsAt.isEmpty())
                  store.endpoint = DocumentEndpoint::emulator(documentsAt, store.endpoint.projectId);
              store.callTimeoutMs = 3000;
              auto held = std::make_unique<HeldReads>(std::make_unique<DeferredDocumentStore>(store));
              // Taken before the move, after which the local pointer is null. The same goes for
              // the recorder below.
              reads = held.get();
              options.documents = std::move(held);
              auto recording = std::make_unique<test::RecordingNotifier>();
              notifier = recording.get();
              options.notifier = std::move(recording);
          })
    {
    }
    AppContext& ctx() { return tc.ctx(); }
    // A failed read gives empty fields and leaves the cause in the log, so the comparison that
    // follows fails with an explanation beside it. The read goes through HeldReads like any other:
    // called while reads are held, it would wait for an answer that is parked.
    DocumentFields read(const QString& path)
    {
        const auto got = *await<Result<DocumentSnapshot>>([&](auto done) { ctx().documents().get(path, nullptr, done); });
        if (!got)
            qWarning("%s", qPrintable(got.error()));
        return got ? got->fields : DocumentFields {};
    }
    // Replaces the document instead of merging into it, so a test that wants to keep the hub name
    // has to list it again beside the bookings.
    Status write(const QString& path, const DocumentFields& fields)
    {
        return *await<Status>([&](auto done) { ctx().documents().replace(path, fields, nullptr, done); });
    }
    // QVERIFY returns from the function it stands in. A failed insert here is recorded as a
    // failure, but the calling test goes on to its next line.
    void addConsole(const QString& name, const QString& type)
    {
        ConsoleCompanion console;
        console.name = name;
        console.addedDate = ctx().clock().now();
        console.status = QStringLiteral("Free");
        console.consoleType = type;
        QVERIFY(ctx().db().insert(console).ok());
    }
    // Gives title and body as one text in the order sent, from the recorder that notifier points
    // to at the moment. The list grows through a test, hence the use of last, mid and running
    // totals below; it starts anew when the pointer is moved to another recorder.
    QStringList notifications() const
    {
        QStringList out;
        for (const DesktopNotification& n : notifier->sent)
            out << n.title + QStringLiteral(": ") + n.body;
        return out;
    }
};

// The date is fixed and the rest comes from the arguments, so the same call gives an equal value
// again and the tests can compare what is stored with a booking built afresh. Different minutes
// keep the bookings of one test apart.
DocumentValue booking(const QString& name, const QString& console, int minute)
{
    return DocumentFields {{QStringLiteral("name"), name}, {QStringLiteral("console"), console},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 16), QTime(13, minute), Qt::UTC)},
        {QStringLiteral("uid"), QStringLiteral("customer-") + name}};
}

// For handing to the snapshot handler directly. The path names no document of the test's desk,
// since nothing is fetched through it.
DocumentSnapshot hubSnapshot(const DocumentFields& fields)
{
    return {QStringLiteral("hub/x"), true, fields, QDateTime::currentDateTimeUtc()};
}

// Gives a braced list a definite type: the braces become a BookingList and come out as an array,
// which can then stand as a value inside a braced field map.
DocumentArray arrayOf(const BookingList& entries)
{
    return entries;
}

} // namespace

// QtTest runs each private slot as a test. There is no shared set-up or clean-up: every slot
// builds its own context, and its destructors tidy up even when a QVERIFY leaves the slot early.
class TestHub : public QObject {
    Q_OBJECT
private slots:
    // The upload's payload, and the console board after an upload and status changes: a change
    // replaces only its console's whole map.
    void consoleBoard()
    {
        // A console's key on the board is its name without spaces, so "PS 5" and "PS5" share the
        // key PS5, and "con soles" falls on "consoles", the field that holds the list of names.
        Hub hub("board");
        hub.addConsole(QStringLiteral("PS5"), QStringLiteral("PS5"));
        hub.addConsole(QStringLiteral("PS 5"), QStringLiteral("PS5 Pro")); // same key: replaces the one before
        hub.addConsole(QStringLiteral("Xbox 1"), QStringLiteral("Xbox"));
        hub.addConsole(QStringLiteral("con soles"), QStringLiteral("TV")); // its key is overwritten by the names
        ConsoleUpload upload(hub.ctx());
        const auto plan = upload.plan();
        QVERIFY(plan.ok());
        // The plan still lists both names that share a key; the collision shows up in the board's
        // maps, not in this list.
        QCOMPARE(plan->names, (QStringList {"PS5", "PS 5", "Xbox 1", "con soles"}));
        // Both spies have to exist before the upload starts, or the signals it sends would go
        // uncounted.
        QSignalSpy refreshed(&hub.ctx().broadcasts(), &Broadcasts::shellRefresh);
        QSignalSpy relisten(&hub.ctx().broadcasts(), &Broadcasts::hubListener);
        QVERIFY(await<Status>([&](auto done) { upload.upload(*plan, nullptr, done); })->ok());
        // Read with false as the default, so true here means the upload really stored the setting.
        QCOMPARE(hub.ctx().prefs().get(pref::uploadedConsole, false), true);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().first().toBool(), false);
        QCOMPARE(relisten.size(), 1);
        QCOMPARE(relisten.first().first().toBool(), true);

        const QString path = QStringLiteral("consoles/") + hub.uid;
        DocumentFields board = hub.read(path);
        // Four consoles leave three keys: PS5 from two of them, Xbox1, and consoles, where the
        // list of names took the place of the fourth console's map. The keys come out sorted by
        // character code, capitals before small letters.
        QCOMPARE(board.keys(), (QStringList {"PS5", "Xbox1", "consoles"}));
        QCOMPARE(board.value("consoles").toArray(),
                 (DocumentArray {QStringLiteral("PS5"), QStringLiteral("PS 5"), QStringLiteral("Xbox 1"),
                                 QStringLiteral("con soles")}));
        // The console added last wins the shared key, with both its name and its type.
        QCOMPARE(board.value("PS5").value("console").toString(), QStringLiteral("PS 5"));
        QCOMPARE(board.value("PS5").value("consoleType").toString(), QStringLiteral("PS5 Pro"));
        QVERIFY(board.value("PS5").toMap().contains("endsAt"));

        HubCloud cloud(hub.ctx());
        QSignalSpy written(&cloud, &HubCloud::written);
        const DateTime end = DateTime::fromLocal(2026, 12, 16, 15, 0);
        cloud.setBusy(QStringLiteral("PS 5"), QStringLiteral("Ama"), end);
        // setBusy returns before the write is finished; the written signal marks its end and
        // carries whether it worked. The spy is not cleared, so the next write is awaited as a
        // count of 2.
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, test::kAwaitMs);
        QVERIFY(written.first().first().toBool());
        board = hub.read(path);
        const DocumentFields busy = board.value("PS5").toMap();
        // The uploaded map also had consoleType and endsAt. Their absence shows that the console's
        // map was replaced as a whole and not merged field by field, while the check on Xbox1
        // below shows that its neighbour was left alone.
        QCOMPARE(busy.keys(), (QStringList {"console", "endTime", "status", "user"}));
        QCOMPARE(busy.value("status").toString(), QStringLiteral("Busy"));
        QCOMPARE(busy.value("user").toString(), QStringLiteral("Ama"));
        QCOMPARE(busy.value("endTime").toDateTime(), end.toQDateTime().toUTC());
        QCOMPARE(board.value("Xbox1").value("consoleType").toString(), QStringLiteral("Xbox"));

        cloud.setFree(QStringLiteral("PS 5"));
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, test::kAwaitMs);
        // Freeing the console clears the user and the end time that setBusy wrote, so no trace of
        // Ama's play is left in the map.
        const DocumentFields free = hub.read(path).value("PS5").toMap();
        QCOMPARE(free.value("status").toString(), QStringLiteral("Free"));
        QVERIFY(free.value("user").isNull());
        QVERIFY(free.value("endTime").isNull());
    }

    // An online customer's paused play in the customer's own document, under this hub's key.
    void customerDocument()
    {
        Hub hub("customer");
        // The hub's key in the customer's document is made from this name without its spaces:
        // "Velmo Lounge" is looked up as VelmoLounge below, while the entry's name field keeps the
        // space.
        hub.ctx().prefs().set(pref::hubName, QStringLiteral("Velmo Lounge"));
        HubCloud cloud(hub.ctx());
        QSignalSpy written(&cloud, &HubCloud::written);
        // Built from the desk's unique uid, so the customer's document doesn't exist before this
        // test and the first write has to create the whole entry.
        const QString customer = hub.uid + QStringLiteral("-customer");
        // The time remaining travels as a date and time, here 00:25 on the day of play, and is
        // compared as such below.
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
        // The default of -1 is what a missing or non-integer field would give, so 0 shows that the
        // field was written as a number.
        QCOMPARE(entry.value("playTime").toInteger(-1), 0);
        QCOMPARE(entry.value("points").toInteger(-1), 0);
        QCOMPARE(entry.value("uid").toString(), hub.uid);

        // Resuming empties pausedTime and leaves the rest of the hub's entry in place, as the uid
        // shows.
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
        // The listener is not started: the test calls its handler itself, so no cloud snapshot can
        // slip in between. Every step builds on the bookings, rows and notifications left by the
        // one before.
        HubListener listener(hub.ctx());
        AppContext& ctx = hub.ctx();
        ctx.prefs().set(pref::hubName, QStringLiteral("Old Name"));

        // No name: nothing changes.
        listener.handleSnapshot(hubSnapshot({{"bookedConsole", arrayOf({booking("Ama", "PS 5", 1)})}}));
        QCOMPARE(ctx.prefs().get(pref::hubName, QString()), QStringLiteral("Old Name"));
        QVERIFY(ctx.bookings().isEmpty());

        // The first snapshot announces what arrived while the desk was closed, in one notification.
        const BookingList two {booking("Ama", "PS 5", 1), booking("Kofi", "Xbox 1", 2)};
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(two)}}));
        QCOMPARE(ctx.prefs().get(pref::hubName, QString()), QStringLiteral("Velmo Lounge"));
        QCOMPARE(ctx.bookings(), two);
        // Waited for, since the first announcement may come a little later than the call. The ones
        // after it are expected by the time handleSnapshot returns.
        QTRY_COMPARE(hub.notifications(), QStringList {"Console Booked: 2 new bookings: Ama (PS 5), Kofi (Xbox 1)"});

        // Growth to three names the third; shrinking says nothing, nor the third's return.
        BookingList three = two;
        three << booking("Esi", "PS 4", 3);
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(three)}}));
        // One notification for the first two bookings and one for Esi's.
        QCOMPARE(hub.notifications().size(), 2);
        QCOMPARE(hub.notifications().last(), QStringLiteral("Console Booked: Esi just booked PS 4"));
        // Esi's booking leaves the list and comes back without a word. What has been announced is
        // therefore remembered apart from the current list, which had dropped to two entries in
        // between.
        listener.handleSnapshot(
            hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(two)}}));
        QCOMPARE(ctx.bookings().size(), 2);
        listener.handleSnapshot(
            hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(three)}}));
        QCOMPARE(hub.notifications().size(), 2);

        // Many at once: how many, the first three by name.
        BookingList seven = three;
        // Adds customers 4 to 7. With three bookings already known, four are new: three are named
        // and the remaining one is counted as "and 1 more".
        for (int i = 4; i <= 7; ++i)
            seven << booking(QStringLiteral("Customer %1").arg(i), QStringLiteral("TV %1").arg(i), i);
        listener.handleSnapshot(
            hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(seven)}}));
        QCOMPARE(hub.notifications().last(),
            QStringLiteral(
                "Console Booked: 4 new bookings: Customer 4 (TV 4), Customer 5 (TV 5), Customer 6 (TV 6) and 1 more"));
        QCOMPARE(hub.notifications().size(), 3);

        // Online customers: each new one once; a missing field reads "null".
        const DocumentFields yaw {{"uid", QStringLiteral("c-yaw")}, {"name", QStringLiteral("Yaw")},
                                  {"email", QStringLiteral("yaw@example.com")}};
        const DocumentFields adjoa {{"uid", QStringLiteral("c-adjoa")}, {"name", QStringLiteral("Adjoa")},
                                    {"email", QStringLiteral("adjoa@example.com")}, {"photoUrl", nullptr}};
        const DocumentFields kofi {{"uid", QStringLiteral("c-kofi")}, {"name", QStringLiteral("Kofi")}};
        // These snapshots carry no bookedConsole field. The exact list checked below shows that
        // its absence sets off no booking notification.
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")},
                                             {"onlineClients", DocumentArray {yaw}}}));
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")},
                                             {"onlineClients", DocumentArray {yaw, adjoa}}}));
        // Skips the three booking notifications. Yaw is in both snapshots but is announced at the
        // first alone.
        QCOMPARE(hub.notifications().mid(3),
            (QStringList {"New Online User: Yaw just joined your hub", "New Online User: Adjoa just joined your hub"}));
        const auto rows = ctx.db().get<OnlineUserData>();
        QCOMPARE(rows->size(), 2);
        QCOMPARE(rows->first().photoUrl, QStringLiteral("null"));
        QCOMPARE(rows->first().owning, QStringLiteral("00.00"));

        // After a log-out emptied the online customers, the hub's customers come back in one notification.
        QVERIFY(ctx.db().remove(QStringLiteral("online_user"), {}));
        listener.handleSnapshot(hubSnapshot(
            {{"hubName", QStringLiteral("Velmo Lounge")}, {"onlineClients", DocumentArray {yaw, adjoa, kofi}}}));
        QCOMPARE(hub.notifications().mid(5), QStringList {"New Online User: Yaw, Adjoa and Kofi just joined your hub"});
        QCOMPARE(ctx.db().get<OnlineUserData>()->size(), 3);

        // One customer removed at the desk comes in again; the announcement names only those
        // entered now, a uid listed twice once; the customers already there keep their rows.
        QVERIFY(ctx.db().remove(QStringLiteral("online_user"), QStringLiteral("uid = ?"), {QStringLiteral("c-adjoa")}));
        OnlineUserCompanion owes;
        owes.owning = QStringLiteral("12.50");
        // Gives Kofi's row a value that differs from the "00.00" of a newly entered one. Were the
        // row written again by the next snapshot, the amount would fall back and the check on
        // 12.50 below would catch it.
        QVERIFY(ctx.db().update(owes, QStringLiteral("uid = ?"), {QStringLiteral("c-kofi")}));
        const DocumentFields esi {{"uid", QStringLiteral("c-esi")}, {"name", QStringLiteral("Esi")}};
        const DocumentFields esiAgain {{"uid", QStringLiteral("c-esi")}, {"name", QStringLiteral("Esi Again")}};
        // Yaw and Kofi still have rows, so Adjoa and Esi are the ones entered. The second entry
        // with Esi's uid is skipped, and the name from the first one stays.
        listener.handleSnapshot(hubSnapshot({{"hubName", QStringLiteral("Velmo Lounge")},
            {"onlineClients", DocumentArray {yaw, adjoa, kofi, esi, esiAgain}}}));
        QCOMPARE(hub.notifications().mid(6), QStringList {"New Online User: Adjoa and Esi just joined your hub"});
        // Ordered by uid, the rows are c-adjoa, c-esi, c-kofi and c-yaw, which puts Esi at index 1
        // and Kofi at index 2.
        const auto after = ctx.db().get<OnlineUserData>(Query().orderedBy(QStringLiteral("uid")));
        QCOMPARE(after->size(), 4);
        QCOMPARE(after->at(1).name, QStringLiteral("Esi"));
        QCOMPARE(after->at(2).uid, QStringLiteral("c-kofi"));
        QCOMPARE(after->at(2).owning, QStringLiteral("12.50"));
        // The same customers again: nothing to enter, nothing said.
        listener.handleSnapshot(hubSnapshot(
            {{"hubName", QStringLiteral("Velmo Lounge")}, {"onlineClients", DocumentArray {yaw, adjoa, kofi, esi}}}));
        // Three for bookings, two for single customers, and one each for the groups of three and
        // of two: seven, with nothing added by the repeat.
        QCOMPARE(hub.notifications().size(), 7);
    }

    // A snapshot that brings the hub name and bookings the desk already has leaves the settings file
    // alone; a new name is written.
    void unchangedSnapshotWritesNoSettings()
    {
        Hub hub("settings");
        HubListener listener(hub.ctx());
        Preferences& prefs = hub.ctx().prefs();
        const DocumentFields hubFields {{"hubName", QStringLiteral("Velmo Lounge")},
            {"bookedConsole", arrayOf({booking("Ama", "PS 5", 1), booking("Kofi", "Xbox 1", 2)})}};
        listener.handleSnapshot(hubSnapshot(hubFields));
        // Forces out what the first snapshot changed. The remove that follows succeeds only if the
        // file exists, so it also proves that this first write took place.
        prefs.flush();
        QVERIFY(QFile::remove(prefs.filePath()));
        // With the file gone, a needless write shows itself: had either repeat marked the settings
        // as changed, the flush below would create the file again.
        listener.handleSnapshot(hubSnapshot(hubFields));
        listener.handleSnapshot(hubSnapshot(hubFields));
        prefs.flush();
        QVERIFY(!QFile::exists(prefs.filePath()));

        DocumentFields renamed = hubFields;
        renamed.insert("hubName", QStringLiteral("Velmo Arena"));
        listener.handleSnapshot(hubSnapshot(renamed));
        prefs.flush();
        QVERIFY(QFile::exists(prefs.filePath()));
        QCOMPARE(prefs.get(pref::hubName, QString()), QStringLiteral("Velmo Arena"));
        // The one notification is the first snapshot's, covering both bookings. Neither the
        // repeats nor the new hub name announced them again.
        QCOMPARE(hub.notifications().size(), 1);
    }

    // The hub directory: this hub's entry once, its old one gone, every other hub kept, also one
    // another desk entered while this desk's read was on its way; a directory that is not there yet.
    void hubDirectory()
    {
        const auto entry = [](const QString& name, const QString& uid) {
            return DocumentValue(DocumentFields {{"name", name}, {"uid", uid}});
        };
        // Both desks use the shared project and so meet in the same global/hub document, but each
        // has its own store; holding the reads of one doesn't stop the other.
        Hub hub("directory");
        Hub other("directory-other");
        const QString path = QStringLiteral("global/hub");
        // Replaces whatever earlier runs left in the shared directory, so the exact comparison
        // below starts from a known list that includes this hub under its old name.
        QVERIFY(
            hub.write(path,
                   {{"hubs", DocumentArray {entry("Other A", "a"), entry("Old Name", hub.uid), entry("Other B", "b")}}})
                .ok());
        // Set after the write above and before the entry begins, so that the read made by
        // enterHubDirectory is the one caught.
        hub.reads->holding = true;
        std::optional<Status> entered;
        enterHubDirectory(hub.ctx(), hub.uid, QStringLiteral("Velmo Lounge"), nullptr, [&](Status s) { entered = s; });
        // From here on the first desk's read is fixed on the old list. The second desk now enters
        // itself completely before that answer is let go, which makes it out of date.
        QTRY_COMPARE_WITH_TIMEOUT(hub.reads->held(), 1, test::kAwaitMs);
        QVERIFY(await<Status>([&](auto done) {
            enterHubDirectory(other.ctx(), other.uid, QStringLiteral("Kumasi Games"), nullptr, done);
        })->ok());
        hub.reads->release();
        QTRY_VERIFY_WITH_TIMEOUT(entered, test::kAwaitMs);
        QVERIFY2(entered->ok(), qPrintable(entered->error()));
        // Kumasi Games was not in the list the first desk had read. Writing that list back as a
        // whole would lose it, so its presence shows that entering changes this hub's own entries
        // alone. The old entry is taken out and the new one goes to the end.
        const DocumentArray expected {entry("Other A", "a"), entry("Other B", "b"), entry("Kumasi Games", other.uid),
            entry("Velmo Lounge", hub.uid)};
        QCOMPARE(DocumentValue(hub.read(path).value("hubs")), DocumentValue(expected));
        // Entered again: nothing changes.
        QVERIFY(await<Status>([&](auto done) {
                    enterHubDirectory(hub.ctx(), hub.uid, QStringLiteral("Velmo Lounge"), nullptr, done);
                })->ok());
        QCOMPARE(DocumentValue(hub.read(path).value("hubs")), DocumentValue(expected));

        // No directory yet (a project of its own): it starts with this hub.
        Hub first("first", {}, QStringLiteral("demo-velmo-directory-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        // The shared project already has a directory by now, while a project named with the
        // current time has none. Entering must therefore also work where there is no document to
        // change.
        QVERIFY(await<Status>([&](auto done) {
            enterHubDirectory(first.ctx(), first.uid, QStringLiteral("First Hub"), nullptr, done);
        })->ok());
        QCOMPARE(DocumentValue(first.read(path).value("hubs")),
            DocumentValue(DocumentArray {entry("First Hub", first.uid)}));
    }

    // The listener follows the hub document in the cloud.
    void listenerFollowsTheHub()
    {
        Hub hub("listener");
        test::AppHarness harness(hub.tc); // the home screen starts the listener
        // Set before the document is written, so that the announcement is looked for in the
        // recorder that will receive it.
        hub.notifier = &harness.notifier(); // the window's recorder takes over
        QVERIFY(hub.write(QStringLiteral("hub/") + hub.uid,
                          {{"hubName", QStringLiteral("Velmo Lounge")},
                           {"bookedConsole", arrayOf({booking("Ama", "PS 5", 1)})}})
                    .ok());
        // The bookings arrive through the emulator and get the long time limit; what follows from
        // them on the desk is given the default one.
        QTRY_COMPARE_WITH_TIMEOUT(hub.ctx().bookings().size(), 1, test::kAwaitMs);
        QTRY_COMPARE(hub.notifications(), QStringList {"Console Booked: Ama just booked PS 5"});
        QCOMPARE(hub.ctx().prefs().get(pref::hubName, QString()), QStringLiteral("Velmo Lounge"));
        // The connectivity check found no network (the window's fake says offline): the bar said so.
        QVERIFY(!hub.ctx().online());
        // Asks for the current bar at each try, because there may be none at the moment or another
        // one may have taken its place.
        const auto bar = [&] {
            MessageBar* shown = harness.root().messageArea()->current();
            return shown ? shown->text() : QString();
        };
        QTRY_COMPARE(bar(), QStringLiteral("Failed To Connect To The Internet"));
        // Hands the listener an error text directly instead of breaking the connection. The bar
        // shows a plain sentence about the missing connection, not the technical text.
        hub.tc.app().hub().handleFailure(QStringLiteral("UNAVAILABLE: Failed host lookup: 'firestore.example'"));
        QTRY_COMPARE(bar(), QStringLiteral("Failed To Fetch Latest Online User: No Internet Connection"));
    }

    // A deletion takes out exactly its entry on the server: a booking the companion app added after
    // the desk's last snapshot stays, and the entries left are written back as they came, whatever
    // they hold (a reference, bytes, a point, an entry that is not a map).
    void deleteTakesOnlyItsEntry()
    {
        Hub hub("racing");
        AppContext& ctx = hub.ctx();
        const QString path = QStringLiteral("hub/") + hub.uid;
        // One entry with many kinds of value: a time stamp, a reference, bytes, a point, and an
        // array with a whole number, a fraction and a null. The byte array is given its length of
        // 9 because it starts with a zero byte, where a plain C string would end at once.
        const DocumentValue odd = DocumentFields {{"name", QStringLiteral("Yaa")}, {"console", QStringLiteral("PS 4")},
            {"date", DocumentValue::timestamp(1797429787123456)},
            {"customer",
                DocumentValue::reference(
                    QStringLiteral("projects/demo-velmo-hub/databases/(default)/documents/client/yaa"))},
            {"receipt", DocumentValue::bytes(QByteArray("\x00\xff\x10 velmo", 9))},
            {"where", DocumentValue::geoPoint(5.6037, -0.187)}, {"tags", DocumentArray {1, 2.5, DocumentValue()}}};
        const DocumentValue plain = QStringLiteral("a note, not a booking");
        const DocumentArray seen {booking("Ama", "PS 5", 1), odd, plain, booking("Kofi", "Xbox 1", 2)};
        QVERIFY(hub.write(path, {{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", seen}}).ok());
        // Read from the store directly, since the handler needs the whole snapshot and Hub::read
        // gives back the fields alone.
        const auto read
            = *await<Result<DocumentSnapshot>>([&](auto done) { ctx.documents().get(path, nullptr, done); });
        QVERIFY(read.ok());
        HubListener listener(ctx);
        listener.handleSnapshot(*read);
        // The entries have to reach the desk unchanged, the odd one and the plain text included,
        // as the deletion below works from what the desk holds.
        QCOMPARE(DocumentValue(ctx.bookings()), DocumentValue(seen));

        // The companion app books while the desk's snapshot is on its way.
        DocumentArray cloud = seen;
        // The cloud now has five entries while the desk still knows four. No listener was started
        // here, so the desk stays behind until the deletion.
        cloud << booking("Esi", "PS 5", 3);
        QVERIFY(await<Status>([&](auto done) {
            ctx.documents().merge(path, {{"bookedConsole", cloud}}, nullptr, done);
        })->ok());

        const auto deleted = *await<BookingDeletion>([&](auto done) { deleteBooking(ctx, seen[0], nullptr, done); });
        // The booking was still in the list, so it counts as deleted and not as already gone.
        QVERIFY(!deleted.gone);
        QVERIFY2(deleted.written.ok(), qPrintable(deleted.written.error()));
        QCOMPARE(DocumentValue(ctx.bookings()), DocumentValue(seen.mid(1)));
        // Everything but Ama's entry, Esi's included. Had the deletion written the desk's own
        // remaining list of three, Esi's booking would be missing here, though the desk's list
        // just checked is right without it.
        QCOMPARE(hub.read(path).value("bookedConsole"), DocumentValue(cloud.mid(1)));
        QCOMPARE(hub.read(path).value("hubName").toString(), QStringLiteral("Velmo Lounge"));
    }

    // The booked consoles page follows the list as snapshots change it; a delete button opens the
    // booking of its own row after rows moved; the side panel's dot goes with the last booking.
    void bookedPageFollowsTheList()
    {
        Hub hub("following");
        AppContext& ctx = hub.ctx();
        ctx.prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
        const QString path = QStringLiteral("hub/") + hub.uid;
        const BookingList three {booking("Ama", "PS 5", 1), booking("Kofi", "Xbox 1", 2), booking("Esi", "PS 4", 3)};
        // Written before the window opens, so that the listener's first snapshot already brings
        // the three bookings and the page starts out full.
        QVERIFY(hub.write(path, {{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(three)}}).ok());
        test::AppHarness harness(hub.tc); // the home screen starts the listener
        QTRY_COMPARE_WITH_TIMEOUT(ctx.bookings().size(), 3, test::kAwaitMs);
        harness.navigator().push(QString(route::booked));
        QTRY_VERIFY(qobject_cast<BookedConsolesPage*>(harness.navigator().currentPage()));
        auto* page = qobject_cast<BookedConsolesPage*>(harness.navigator().currentPage());
        QTableWidget* table = page->table();
        QCOMPARE(table->rowCount(), 3);
        // Looks the side panel up again on each call, so no pointer is kept to a panel that may
        // have been replaced.
        const auto dot = [&] { return test::currentSidePanel(ctx)->entry(nav::booked)->hasDot(); };
        QVERIFY(dot());

        // Ama's booking went elsewhere: the rows move up as the snapshot arrives.
        QVERIFY(hub.write(path,
                       {{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf({three[1], three[2]})}})
                    .ok());
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, test::kAwaitMs);
        // Rows are numbered from 0. Esi was in the third row with number 2 and is now in the
        // second with number 1.
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("1"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Esi"));
        // Works from the bottom up, which lets the row index double as the expected count: after
        // row 1 is deleted one row is left, after row 0 none.
        for (const int row : {1, 0}) {
            const QString name = table->item(row, 1)->text();
            // Column 4 holds the delete button. Before the move the second row was Kofi's; the
            // dialog's title, compared with the name read from the row just now, shows whether the
            // button kept up.
            qobject_cast<QAbstractButton*>(table->cellWidget(row, 4))->click();
            auto* dialog
                = qobject_cast<BookingDeleteDialog*>(test::waitForDialog(QStringLiteral("bookingDeleteDialog")));
            QVERIFY(dialog);
            QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Delete %1 Booking").arg(name));
            dialog->passwordField()->setText(QStringLiteral("4821"));
            // The dialog may be destroyed once it closes. The QPointer then turns null, and the
            // wait accepts that as well as a dialog that is merely hidden.
            QPointer<BookingDeleteDialog> closing(dialog);
            test::click(test::find<QPushButton>(dialog, QStringLiteral("deleteButton")));
            QTRY_VERIFY_WITH_TIMEOUT(!closing || !closing->isVisible(), test::kAwaitMs);
            QCOMPARE(table->rowCount(), row);
        }
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("noBookings"))->isVisible());
        QVERIFY(!dot());
        // The last deletion leaves an empty array in the document, not a missing field.
        QCOMPARE(hub.read(path).value("bookedConsole"), DocumentValue(DocumentArray {}));
    }

    // Each booking is announced once: not again when the home screen is built anew (as after Add
    // Extra Time or a theme change), nor after a restart of the program; what arrived while the desk
    // was closed comes in one notification at start.
    void announcesEachBookingOnce()
    {
        Hub hub("announcing");
        // A pointer and not a reference, because restarting the test context further down brings a
        // new AppContext and it has to be set again.
        AppContext* ctx = &hub.ctx();
        const QString path = QStringLiteral("hub/") + hub.uid;
        BookingList cloud {booking("Ama", "PS 5", 1)};
        // Adds the entry to the test's own copy of the list and writes the whole list, as the
        // document is replaced each time. Earlier bookings thus stay in the cloud and could be
        // announced twice.
        const auto book = [&](const DocumentValue& entry) {
            cloud << entry;
            return hub.write(path, {{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(cloud)}})
                .ok();
        };
        QVERIFY(hub.write(path, {{"hubName", QStringLiteral("Velmo Lounge")}, {"bookedConsole", arrayOf(cloud)}}).ok());
        {
            // The block ends the window before the program behind it is restarted.
            test::AppHarness harness(hub.tc);
            hub.notifier = &harness.notifier();
            QTRY_COMPARE_WITH_TIMEOUT(
                hub.notifications(), QStringList {"Console Booked: Ama just booked PS 5"}, test::kAwaitMs);
            for (int rebuild = 0; rebuild < 2; ++rebuild)
                QVERIFY(harness.restart());
            // A booking made now is announced; by then every rebuild's listener has had its first
            // snapshot, and none announced Ama's again.
            QVERIFY(book(booking("Kofi", "Xbox 1", 2)));
            // Exactly two: one for Ama and one for Kofi. Another announcement of Ama's booking by
            // a rebuilt home screen would already have raised the count.
            QTRY_COMPARE_WITH_TIMEOUT(hub.notifications().size(), 2, test::kAwaitMs);
            QCOMPARE(hub.notifications().last(), QStringLiteral("Console Booked: Kofi just booked Xbox 1"));
        }

        // Closed (its listener stops with it): two more bookings arrive.
        hub.tc.app().hub().stop();
        QVERIFY(book(booking("Esi", "PS 4", 3)));
        QVERIFY(book(booking("Yaw", "PS 5", 4)));
        hub.tc.restart();
        ctx = &hub.ctx();
        test::AppHarness harness(hub.tc);
        // The new window has its own, empty recorder. The count starts from zero again, and the
        // pointer must not stay on the recorder of the window that was closed.
        hub.notifier = &harness.notifier();
        QTRY_COMPARE_WITH_TIMEOUT(ctx->bookings().size(), 4, test::kAwaitMs);
        // Four bookings arrive but two are announced: that Ama's and Kofi's had been reported was
        // remembered across the restart.
        QTRY_COMPARE(hub.notifications(), QStringList {"Console Booked: 2 new bookings: Esi (PS 4), Yaw (PS 5)"});
        QVERIFY(harness.restart());
        QVERIFY(book(booking("Adjoa", "TV 1", 5)));
        QTRY_COMPARE_WITH_TIMEOUT(hub.notifications().size(), 2, test::kAwaitMs);
        QCOMPARE(hub.notifications().last(), QStringLiteral("Console Booked: Adjoa just booked TV 1"));
    }

    // The start play dialog names the booking of the console picked, and only of that one.
    void startPlayNamesTheBooking()
    {
        // No cloud fixture is needed, since the bookings are put in place on the desk itself.
        test::TestContext tc;
        AppContext& ctx = tc.ctx();
        for (const QString& name : {QStringLiteral("PS 5"), QStringLiteral("Xbox 1")}) {
            ConsoleCompanion console;
            console.name = name;
            console.addedDate = ctx.clock().now();
            console.status = QStringLiteral("Free");
            console.consoleType = QStringLiteral("Default");
            QVERIFY(ctx.db().insert(console).ok());
        }
        // setBookings also tells open screens about the change, as the second call further down
        // shows. Assigning to ctx.bookings(), as the next test does, leaves a page to be redrawn
        // by hand.
        setBookings(ctx, {booking("Ama Mensah", "PS 5", 1)});
        test::AppHarness harness(tc);
        QTRY_VERIFY(qobject_cast<HomeScreen*>(harness.navigator().currentPage()));
        auto* home = qobject_cast<HomeScreen*>(harness.navigator().currentPage());
        test::click(home->addButton());
        auto* dialog = qobject_cast<StartPlayDialog*>(test::waitForDialog(QStringLiteral("startPlayDialog")));
        QVERIFY(dialog);
        auto* note = test::find<QLabel>(dialog, QStringLiteral("bookingNote"));
        QVERIFY(note);
        QComboBox* consoles = nullptr;
        // The dialog can have several combo boxes, and the one wanted is known by having "Xbox 1"
        // among its items. The search is repeated until it is found, so the list may also be
        // filled after the dialog appears.
        QTRY_VERIFY((consoles = [&]() -> QComboBox* {
            for (QComboBox* combo : dialog->findChildren<QComboBox*>())
                if (combo->findText(QStringLiteral("Xbox 1")) >= 0)
                    return combo;
            return nullptr;
        }()));
        consoles->setCurrentIndex(consoles->findText(QStringLiteral("PS 5")));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("PS 5 is booked by Ama Mensah"));
        // A screen reader has to be given the same sentence as the one shown.
        QCOMPARE(note->accessibleName(), note->text());
        consoles->setCurrentIndex(consoles->findText(QStringLiteral("Xbox 1")));
        QVERIFY(!note->isVisible());
        // A booking that arrives while the dialog is open shows at once.
        setBookings(ctx, {booking("Ama Mensah", "PS 5", 1), booking("Kofi", "Xbox 1", 2)});
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Xbox 1 is booked by Kofi"));
        dialog->reject();
    }

    // The booked consoles page and its delete dialog: passwords, the write-back of the rest (other
    // fields kept), the renumbering; a cloud that cannot be reached.
    void bookedConsoles()
    {
        // The same steps are run with the emulator and with a port where nothing answers. What
        // differs is how the deletion ends; the checks after the branches hold for both.
        for (const bool offline : {false, true}) {
            Hub hub("booked", offline ? QStringLiteral("127.0.0.1:9") : QString());
            AppContext& ctx = hub.ctx();
            ctx.prefs().set(pref::adminPin, encodePassword(QStringLiteral("4821")));
            const BookingList three {
                booking("Ama", "PS 5", 1), booking("Kofi", "Xbox 1", 2), booking("Esi", "PS 4", 3)};
            // Left out when offline, where this write would fail and end the test before it began.
            if (!offline)
                QVERIFY(hub.write(QStringLiteral("hub/") + hub.uid, {{"bookedConsole", arrayOf(three)}}).ok());
            ctx.bookings() = three;
            test::AppHarness harness(hub.tc);
            // What the desk holds is set by hand here; following the cloud is the next test's.
            hub.tc.app().hub().stop();
            harness.navigator().push(QString(route::booked));
            QTRY_VERIFY(qobject_cast<BookedConsolesPage*>(harness.navigator().currentPage()));
            auto* page = qobject_cast<BookedConsolesPage*>(harness.navigator().currentPage());
            QTableWidget* table = page->table();
            QCOMPARE(table->rowCount(), 3);
            QCOMPARE(table->item(2, 0)->text(), QStringLiteral("2"));
            QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Kofi"));
            QCOMPARE(table->item(1, 2)->text(), QStringLiteral("Xbox 1"));
            QVERIFY(!table->item(1, 3)->text().isEmpty());

            // The middle row is used, so that a row above stays as it is and the row below has to
            // be renumbered.
            qobject_cast<QAbstractButton*>(table->cellWidget(1, 4))->click();
            auto* dialog = qobject_cast<BookingDeleteDialog*>(test::waitForDialog(QStringLiteral("bookingDeleteDialog")));
            QVERIFY(dialog);
            QCOMPARE(dialog->titleLabel()->text(),
                     QStringLiteral("Delete Kofi Booking"));
            // No attendant logged in: the field is closed; the admin PIN goes through "Yes, Delete".
            QVERIFY(!dialog->passwordField()->isEnabled());
            QCOMPARE(dialog->passwordField()->placeholderText(), QStringLiteral("Password Not Set"));
            auto* yes = test::find<QPushButton>(dialog, QStringLiteral("deleteButton"));
            // Setting the text from code works on a disabled field too, which lets the test try a
            // wrong and a right admin PIN although no one could type there.
            dialog->passwordField()->setText(QStringLiteral("1111"));
            test::click(yes);
            QVERIFY(test::waitForToast(QStringLiteral("error"), QStringLiteral("Wrong Password")));
            // A wrong password leaves the list untouched and the dialog open for another try.
            QCOMPARE(ctx.bookings().size(), 3);
            dialog->passwordField()->setText(QStringLiteral("4821"));
            test::click(yes);
            // Checked straight after the click: the desk's own list drops the booking before the
            // cloud has answered. In the offline pass it stays dropped even though the write then
            // fails.
            QCOMPARE(ctx.bookings(), (BookingList {three[0], three[2]}));
            if (offline) {
                QVERIFY(test::waitForToast(QStringLiteral("error"),
                                           QStringLiteral("Failed to Delete Booking\nCheck internet Connection"),
                                           test::kAwaitMs));
                // The failed write leaves the dialog open, so the test closes it itself.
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
                // Ama's booking goes while the dialog for it is open. Esi's now stands first in
                // the list, so a deletion by position would take the wrong booking; the check that
                // hers is still there rules that out.
                ctx.bookings() = {three[2]};
                test::find<QLineEdit>(late, QStringLiteral("passwordField"))->setText(QStringLiteral("4821"));
                test::click(test::find<QPushButton>(late, QStringLiteral("deleteButton")));
                QVERIFY(test::waitForToast(QStringLiteral("info"), QStringLiteral("This booking is no longer in the list")));
                QTRY_VERIFY(!late || !late->isVisible());
                QCOMPARE(ctx.bookings(), BookingList {three[2]});
                // The list was assigned without telling the page, so the table had two rows until
                // this attempt to delete; it now follows the one booking left.
                QCOMPARE(table->rowCount(), 1);
                // Puts back the state both passes share, two bookings, so that the checks below
                // fit either. The page is redrawn by hand because a plain assignment doesn't reach
                // it.
                ctx.bookings() = {three[0], three[2]};
                page->redraw();
            }
            QCOMPARE(table->rowCount(), 2);
            // Esi's booking had number 2 at the start and moves up to 1 after Kofi's is taken out.
            QCOMPARE(table->item(1, 0)->text(), QStringLiteral("1"));
            QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Esi"));
        }
    }
};

// Supplies a main function that creates the application object needed by the widgets. The include
// after it brings in the moc output, which a Q_OBJECT class defined in a .cpp file needs in that
// same file.
QTEST_MAIN(TestHub)
#include "tst_hub.moc"
