/*
 * Runs a DeferredDocumentStore against a Firestore emulator, from single reads and writes to
 * listeners that live through an outage. The helpers make callback calls read like plain ones:
 * write() and read() wait for one answer, while follow() collects a listener's deliveries in a
 * Listened that the tests poll. The tests that stop or freeze a server start an OwnEmulator, since
 * the one named by the environment is shared. loadsModuleAtFirstCall() must stay ahead of the
 * other tests that use a store, because it expects libraries to be absent that an earlier call
 * would have loaded.
 */
#include "cloud/DeferredDocumentStore.h"
#include "support/Await.h"
#include "support/LoadedLibraries.h"
#include "support/OwnEmulator.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <signal.h>
#include <sys/types.h>

using namespace velmo;
using velmo::test::OwnEmulator;

namespace velmo {
// What QCOMPARE prints for a value that differs.
char* toString(const DocumentValue& value)
{
    // QtTest frees the result with delete[], so it has to be a copy made by qstrdup and not a
    // pointer into the temporary byte array. Standing in the namespace of DocumentValue lets
    // argument-dependent lookup find this overload.
    return qstrdup(value.toText().toUtf8().constData());
}
} // namespace velmo

namespace {

// An upper limit, not a delay: the QTRY macros go on as soon as their condition holds, so only a
// failing test waits this long.
constexpr int kWaitMs = 40000;
// Serves destroyedWithCallsInFlight() twice: 600000 ms as the deadline of its calls, and a tenth
// of that, 60000 ms, as the limit for ending the store.
constexpr int kCallMinutesMs = 10 * 60 * 1000;

using test::await;

// The emulator keeps what every test wrote and has no reset: each test writes into a project of
// its own.
QString projectFor(const char* testFunction)
{
    // "valuesRoundTrip" becomes "docs-valuesroundtrip", which the reference row of that test
    // spells out by hand. The rows of one test share a project and have to keep their documents
    // apart themselves.
    return QStringLiteral("docs-%1").arg(QString::fromLatin1(testFunction).toLower());
}

// QDateTime stops at milliseconds, so the last three digits come separately: 07.123 s with 456
// means 07.123456 s. The extra part counts forwards before 1970 too, so 40.001 s with 999 is
// 40.001999 s.
DocumentValue micros(const char* isoUtc, qint64 extraMicros)
{
    return DocumentValue::timestamp(
        QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODateWithMs).toMSecsSinceEpoch() * 1000 + extraMicros);
}

// What one listener delivered so far.
struct Listened {
    // The callbacks made by follow() write here through a reference, so the object must stay in
    // place for as long as they can run.
    QList<DocumentSnapshot> snapshots;
    QStringList failures;
};

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT

    QString m_emulator; // host:port of the fixture's emulator

    // An empty hostAndPort means the fixture's emulator. Every call makes a new store, so the
    // options of one test do not reach another.
    std::unique_ptr<DocumentStore> store(
        const QString& project, const QString& hostAndPort = {}, int keepaliveMs = 30000, int callTimeoutMs = 0)
    {
        DocumentStoreOptions options;
        // Zero leaves the default of DocumentStoreOptions in place.
        if (callTimeoutMs > 0)
            options.callTimeoutMs = callTimeoutMs;
        options.endpoint = DocumentEndpoint::emulator(hostAndPort.isEmpty() ? m_emulator : hostAndPort, project);
        options.keepaliveMs = keepaliveMs;
        // Waiting for a keepalive's answer is capped at ten seconds: an interval of 30000 gives
        // 10000, one of 1000 gives 1000.
        options.keepaliveTimeoutMs = std::min(keepaliveMs, 10000);
        return std::make_unique<DeferredDocumentStore>(options);
    }
    // Waits until the store calls back and returns the status it gave. By default the whole
    // document is replaced; with merge set, fields that are not named stay.
    static Status write(DocumentStore& s, const QString& path, const DocumentFields& fields, bool merge = false)
    {
        return *await<Status>(
            [&](auto done) { merge ? s.merge(path, fields, nullptr, done) : s.replace(path, fields, nullptr, done); });
    }
    // A document that is not there still gives an ok() result, with exists false: ok() says that
    // the server answered, not that something was found.
    static Result<DocumentSnapshot> read(DocumentStore& s, const QString& path)
    {
        return *await<Result<DocumentSnapshot>>([&](auto done) { s.get(path, nullptr, done); });
    }
    // The handle is needed only to stop the listener early, as listen() does; dropping it leaves
    // the listener running.
    static DocumentStore::Handle follow(
        DocumentStore& s, const QString& path, Listened& out, QObject* context = nullptr)
    {
        return s.listen(
            path, context, [&out](const DocumentSnapshot& snap) { out.snapshots.append(snap); },
            [&out](const QString& failure) { out.failures.append(failure); });
    }

private slots:
    // QtTest calls this before the tests and runs none of them if it fails, so a missing emulator
    // is reported once.
    void initTestCase()
    {
        m_emulator = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
        QVERIFY2(!m_emulator.isEmpty(), "FIRESTORE_EMULATOR_HOST names the emulator the fixture started");
    }

    // gRPC and protobuf are loaded with the first call, not with the program.
    void loadsModuleAtFirstCall()
    {
        const QString grpc = QStringLiteral("libgrpc++.so");
        // Also fails if the test program itself comes to be linked with gRPC, since the library
        // would then be loaded at the start.
        QVERIFY(!test::isLibraryLoaded(grpc));
        auto s = store(projectFor("loadsModuleAtFirstCall"));
        // Making the store must not load anything yet; the read below is the first call.
        QVERIFY(!test::isLibraryLoaded(grpc));
        QVERIFY(read(*s, QStringLiteral("hub/nobody")).ok());
        QVERIFY(test::isLibraryLoaded(QStringLiteral("libvelmo-firestore.so")));
        QVERIFY(test::isLibraryLoaded(grpc));
    }

    void moduleMissing()
    {
        // Both ways of reporting are checked: a single call gets the reason in its result, a
        // listener gets it once through its failure callback.
        DeferredDocumentStore s(DocumentStoreOptions {}, QStringLiteral("/nonexistent/libvelmo-firestore.so"));
        const auto got = read(s, QStringLiteral("hub/owner"));
        QVERIFY(got.error().startsWith("The cloud documents cannot be reached: "));
        Listened listened;
        follow(s, QStringLiteral("hub/owner"), listened);
        QTRY_COMPARE(listened.failures.size(), 1);
        QVERIFY(listened.snapshots.isEmpty());
    }

    // Replace writes the document; merge changes only the named top-level fields, a map whole; get
    // reads both, and a document that is not there; remove deletes.
    void writeAndRead()
    {
        auto s = store(projectFor("writeAndRead"));
        const QString path = QStringLiteral("hub/owner-1");
        const DocumentFields ps5 {{"name", QStringLiteral("PS 5")}, {"price", 25.5}};
        const DocumentFields xbox {{"name", QStringLiteral("Xbox")}, {"price", 20}};
        const DocumentFields first {{"name", QStringLiteral("Velmo Lounge")}, {"open", true},
            {"consoles", DocumentFields {{"PS 5", ps5}, {"Xbox", xbox}}}};

        QVERIFY(write(*s, path, first).ok());
        const auto afterReplace = read(*s, path);
        QVERIFY2(afterReplace.ok(), qPrintable(afterReplace.error()));
        QCOMPARE(afterReplace->path, path);
        QVERIFY(afterReplace->exists);
        QCOMPARE(afterReplace->fields, first);
        QVERIFY(afterReplace->updateTime.isValid());

        // "consoles" is named with only "PS 5" inside. As a map is written whole, "Xbox" must be
        // gone afterwards, while "name" and "open", which are not mentioned, must stay.
        const DocumentFields change {{"consoles", DocumentFields {{"PS 5", ps5}}}, {"visits", 3}};
        QVERIFY(write(*s, path, change, true).ok());
        const auto afterMerge = read(*s, path);
        QVERIFY(afterMerge.ok());
        DocumentFields expected = first;
        expected.insert("consoles", DocumentFields {{"PS 5", ps5}});
        expected.insert("visits", 3);
        QCOMPARE(afterMerge->fields, expected);
        // Not strictly later, because two quick writes may carry the same time at the precision
        // kept.
        QVERIFY(afterMerge->updateTime >= afterReplace->updateTime);

        const auto missing = read(*s, QStringLiteral("hub/nobody"));
        QVERIFY(missing.ok());
        QCOMPARE(missing->path, "hub/nobody");
        QVERIFY(!missing->exists);
        QVERIFY(missing->fields.isEmpty());

        QVERIFY((*await<Status>([&](auto done) { s->remove(path, nullptr, done); })).ok());
        QVERIFY(!read(*s, path)->exists);
    }

    // Paths that do not name a document fail before they reach the server (which a malformed name
    // can bring down).
    void refusesWhatIsNotAPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("collection") << "hub";
        QTest::newRow("empty") << "";
        QTest::newRow("empty segment") << "hub//owner";
        QTest::newRow("leading slash") << "/hub/owner";
        // Four segments are the right count for a document, so only the ".." can be what gets this
        // path refused.
        QTest::newRow("parent segment") << "hub/../global/hub";
        QTest::newRow("three segments") << "hub/owner/plays";
    }
    void refusesWhatIsNotAPath()
    {
        QFETCH(QString, path);
        auto s = store(projectFor("refusesWhatIsNotAPath"));
        // Reading, writing and listening must refuse alike: the first two in their result, the
        // listener in its failure callback.
        QVERIFY(read(*s, path).error().startsWith("INVALID_ARGUMENT: "));
        QVERIFY(write(*s, path, {{"a", 1}}).error().startsWith("INVALID_ARGUMENT: "));
        Listened listened;
        follow(*s, path, listened);
        QTRY_COMPARE(listened.failures.size(), 1);
        QVERIFY(listened.failures.first().startsWith("INVALID_ARGUMENT: "));
        // The emulator is still there.
        QVERIFY(read(*s, QStringLiteral("hub/owner")).ok());
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<DocumentValue>("value");
        QTest::newRow("null") << DocumentValue();
        QTest::newRow("true") << DocumentValue(true);
        QTest::newRow("false") << DocumentValue(false);
        QTest::newRow("zero") << DocumentValue(0);
        QTest::newRow("negative") << DocumentValue(qint64(-42));
        // The emulator (in JavaScript) fails on integers past 2^53; the whole 64-bit range is
        // checked in the conversion's own test.
        QTest::newRow("large integer") << DocumentValue(qint64(9007199254740991));
        QTest::newRow("large negative integer") << DocumentValue(qint64(-9007199254740991));
        // The sum is 0.30000000000000004 as a double, so a value shortened to fewer digits on the
        // way would be noticed.
        QTest::newRow("double") << DocumentValue(0.1 + 0.2);
        QTest::newRow("whole double stays double") << DocumentValue(25.0);
        QTest::newRow("huge double") << DocumentValue(-1.5e300);
        QTest::newRow("empty string") << DocumentValue(QString());
        // Has characters of two, three and four bytes in UTF-8; the four-byte one also takes two
        // units in a QString.
        QTest::newRow("unicode string") << DocumentValue(QStringLiteral("Kɔfi — ₵25 \U0001F3AE 東京"));
        QTest::newRow("timestamp with microseconds") << micros("2026-12-16T14:03:07.123Z", 456);
        QTest::newRow("timestamp before 1970") << micros("1969-07-20T20:17:40.001Z", 999);
        // Kinds the program never makes, kept as other writers left them.
        QTest::newRow("bytes") << DocumentValue::bytes(QByteArray("\x00\xffvelmo\x80", 8));
        QTest::newRow("reference") << DocumentValue::reference(
            QStringLiteral("projects/docs-valuesroundtrip/databases/(default)/documents/client/yaa"));
        QTest::newRow("geo point") << DocumentValue::geoPoint(5.6037, -0.187);
        QTest::newRow("empty array") << DocumentValue(DocumentArray {});
        QTest::newRow("empty map") << DocumentValue(DocumentFields {});
        // Mixes kinds within one array and nests empty ones; "a.b" and the empty key are map keys
        // inside the value and must not be read as paths.
        QTest::newRow("nested") << DocumentValue(DocumentFields {
            {"bookedConsole",
                DocumentArray {DocumentFields {{"name", QStringLiteral("PS 5")},
                                   {"date", micros("2026-12-16T18:00:00.000Z", 1)}, {"uid", DocumentValue()}},
                    DocumentArray {1, 2.5, QStringLiteral("x"), DocumentArray {}}}},
            {"a.b", DocumentFields {{"", true}}}});
    }
    void valuesRoundTrip()
    {
        QFETCH(DocumentValue, value);
        auto s = store(projectFor("valuesRoundTrip"));
        // Gives each row its own document: "empty map" is kept at values/empty-map. A tag must not
        // contain a slash, which would add a segment and make the path one that is refused.
        const QString path
            = QStringLiteral("values/%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        const Status written = write(*s, path, {{"value", value}});
        QVERIFY2(written.ok(), qPrintable(written.error()));
        const auto got = read(*s, path);
        QVERIFY2(got.ok(), qPrintable(got.error()));
        QCOMPARE(got->fields.value("value"), value);
        // Compared separately, so that "whole double stays double" does not hang on how == treats
        // 25 and 25.0.
        QCOMPARE(got->fields.value("value").type(), value.type());
    }

    // Array changes made on the server's copy, in order, and only to a document that exists; a create
    // that finds a document fails.
    void arrayChangesAndCreate()
    {
        auto s = store(projectFor("arrayChangesAndCreate"));
        const QString path = QStringLiteral("hub/owner");
        // Stands twice in the list below, so that removing it has to take out every equal element
        // and not just the first.
        const DocumentValue map = DocumentFields {{"a", 1}, {"b", DocumentValue::geoPoint(1, 2)}};
        QVERIFY(write(*s, path, {{"list", DocumentArray {1, map, QStringLiteral("x"), map}}, {"other", true}}).ok());
        // Remove turns [1, map, x, map] into [1, x]. Append then adds y but skips x, which is
        // already there: [1, x, y]. The map to remove is built anew, so elements must match by
        // content.
        const Status changed = *await<Status>([&](auto done) {
            s->changeArrays(path,
                {{ArrayChange::Kind::Remove, "list", {DocumentFields {{"a", 1}, {"b", DocumentValue::geoPoint(1, 2)}}}},
                    {ArrayChange::Kind::Append, "list", {QStringLiteral("y"), QStringLiteral("x")}}},
                nullptr, done);
        });
        QVERIFY2(changed.ok(), qPrintable(changed.error()));
        auto got = read(*s, path);
        QCOMPARE(got->fields.value("list"), DocumentValue(DocumentArray {1, QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(got->fields.value("other"), DocumentValue(true));

        // Changing arrays must fail here and not create the document, which the read after it
        // confirms.
        const Status missing = *await<Status>([&](auto done) {
            s->changeArrays(QStringLiteral("hub/nobody"), {{ArrayChange::Kind::Remove, "list", {1}}}, nullptr, done);
        });
        QVERIFY(!missing.ok());
        QVERIFY(!read(*s, QStringLiteral("hub/nobody"))->exists);

        const Status again = *await<Status>([&](auto done) {
            s->create(path, {{"list", DocumentArray {}}}, nullptr, done);
        });
        QVERIFY2(again.error().startsWith("ALREADY_EXISTS"), qPrintable(again.error()));
        // Still three elements: the refused create did not put its empty list in place of the old
        // one.
        QCOMPARE(read(*s, path)->fields.value("list").toArray().size(), 3);
        const Status created = *await<Status>([&](auto done) {
            s->create(QStringLiteral("hub/new"), {{"list", DocumentArray {2}}}, nullptr, done);
        });
        QVERIFY2(created.ok(), qPrintable(created.error()));
        QCOMPARE(read(*s, QStringLiteral("hub/new"))->fields.value("list"), DocumentValue(DocumentArray {2}));
    }

    // The newest version above the one running: the query the update check makes.
    void query()
    {
        auto s = store(projectFor("query"));
        // Written out of order, so that neither the newest version nor the sorted list can come
        // out right from the order of writing.
        for (int v : {3, 7, 5, 1})
            QVERIFY(
                write(*s, QStringLiteral("version/v%1").arg(v), {{"version", v}, {"url", QStringLiteral("u%1").arg(v)}})
                    .ok());
        // This and the next write are decoys above 7: one in another collection, one in a
        // collection of the same name below a document. Either would win if the query looked
        // beyond the top-level "version".
        QVERIFY(write(*s, QStringLiteral("other/v9"), {{"version", 9}}).ok());
        QVERIFY(write(*s, QStringLiteral("hub/owner/version/v8"), {{"version", 8}}).ok());

        // Greater leaves out 3 itself, so 5 and 7 match; descending order with a limit of 1 then
        // leaves version 7.
        DocumentQuery q {QStringLiteral("version"), QStringLiteral("version"), DocumentQuery::Op::Greater, 3,
            QStringLiteral("version"), true, 1};
        auto newest = *await<Result<QList<DocumentSnapshot>>>([&](auto done) { s->query(q, nullptr, done); });
        QVERIFY2(newest.ok(), qPrintable(newest.error()));
        QCOMPARE(newest->size(), 1);
        QCOMPARE(newest->first().path, "version/v7");
        QCOMPARE(newest->first().fields.value("url"), DocumentValue(QStringLiteral("u7")));

        // A limit of zero means no limit, so both matches come back, now with 5 before 7.
        q.limit = 0;
        q.descending = false;
        auto all = *await<Result<QList<DocumentSnapshot>>>([&](auto done) { s->query(q, nullptr, done); });
        QVERIFY(all.ok());
        QStringList paths;
        for (const DocumentSnapshot& d : *all)
            paths.append(d.path);
        QCOMPARE(paths, QStringList({"version/v5", "version/v7"}));

        // The same filter on the nested collection finds the 8 that the top-level query had to
        // pass over.
        q.collection = QStringLiteral("hub/owner/version");
        auto nested = *await<Result<QList<DocumentSnapshot>>>([&](auto done) { s->query(q, nullptr, done); });
        QVERIFY(nested.ok());
        QCOMPARE(nested->size(), 1);
        QCOMPARE(nested->first().path, "hub/owner/version/v8");

        q.value = 100;
        // Finding nothing is a good result with an empty list, not an error.
        auto none = *await<Result<QList<DocumentSnapshot>>>([&](auto done) { s->query(q, nullptr, done); });
        QVERIFY(none.ok() && none->isEmpty());
    }

    // A listener sees the document missing, created, changed and deleted; nothing after it stops or
    // its context goes.
    void listen()
    {
        auto s = store(projectFor("listen"));
        const QString path = QStringLiteral("hub/owner");
        Listened listened;
        auto context = std::make_unique<QObject>();
        follow(*s, path, listened, context.get());
        // Each step waits for its snapshot before the next write: changes made close together
        // could reach the listener as one snapshot and upset the counts.
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 1, kWaitMs);
        QCOMPARE(listened.snapshots.last().path, path);
        QVERIFY(!listened.snapshots.last().exists);

        QVERIFY(write(*s, path, {{"name", QStringLiteral("Velmo")}}).ok());
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 2, kWaitMs);
        QVERIFY(listened.snapshots.last().exists);
        QCOMPARE(listened.snapshots.last().fields, DocumentFields({{"name", QStringLiteral("Velmo")}}));

        QVERIFY(write(*s, path, {{"onlineClients", DocumentFields {{"c1", QStringLiteral("Ama")}}}}, true).ok());
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 3, kWaitMs);
        QCOMPARE(
            listened.snapshots.last().fields.value("onlineClients").value("c1"), DocumentValue(QStringLiteral("Ama")));
        // A snapshot holds the whole document, so the name has to be there although the merge did
        // not mention it.
        QCOMPARE(listened.snapshots.last().fields.value("name"), DocumentValue(QStringLiteral("Velmo")));

        QVERIFY((*await<Status>([&](auto done) { s->remove(path, nullptr, done); })).ok());
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 4, kWaitMs);
        QVERIFY(!listened.snapshots.last().exists);
        QVERIFY(listened.failures.isEmpty());

        // The listener is not stopped by hand here: destroying its context alone must end the
        // deliveries.
        context.reset();
        QVERIFY(write(*s, path, {{"name", QStringLiteral("After")}}).ok());
        // An absence cannot be polled for, so the event loop runs for half a second and the count
        // must still be four.
        QTest::qWait(500);
        QCOMPARE(listened.snapshots.size(), 4);

        // A new listener first gets the document as it stands, so one snapshot arrives before
        // anything is written.
        Listened stopped;
        const auto handle = follow(*s, path, stopped);
        QTRY_COMPARE_WITH_TIMEOUT(stopped.snapshots.size(), 1, kWaitMs);
        s->stopListening(handle);
        QVERIFY(write(*s, path, {{"name", QStringLiteral("Stopped")}}).ok());
        QTest::qWait(500);
        QCOMPARE(stopped.snapshots.size(), 1);
    }

    // The server goes away and comes back: one failure, then snapshots again without the caller
    // doing anything; the next outage is reported again.
    void listenAcrossRestarts()
    {
        OwnEmulator emulator("VELMO_TEST_FIRESTORE_SPARE_PORT");
        QVERIFY(emulator.start());
        auto s = store(projectFor("listenAcrossRestarts"), emulator.hostAndPort());
        const QString path = QStringLiteral("hub/owner");
        QVERIFY(write(*s, path, {{"n", 1}}).ok());
        Listened listened;
        follow(*s, path, listened);
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 1, kWaitMs);

        // The second round shows that recovering makes the listener ready to report again; the
        // failure count therefore equals the number of outages so far.
        for (int outage = 1; outage <= 2; ++outage) {
            QVERIFY(emulator.stop());
            QTRY_COMPARE_WITH_TIMEOUT(listened.failures.size(), outage, kWaitMs);
            QVERIFY2(listened.failures.last().startsWith("UNAVAILABLE: "), qPrintable(listened.failures.last()));
            QTest::qWait(1500); // several retries while the server is away
            // Retries that fail must stay silent, or the count would already be above one per
            // outage.
            QCOMPARE(listened.failures.size(), outage);
            // Taken while the server is down, so no snapshot can arrive between this count and the
            // restart.
            const qsizetype before = listened.snapshots.size();
            QVERIFY(emulator.start());
            // The restarted emulator starts empty.
            QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), before + 1, kWaitMs);
            QVERIFY(!listened.snapshots.last().exists);
            // Writes 2 in the first round and 3 in the second, values not used before, so an older
            // snapshot cannot satisfy the check below.
            QVERIFY(write(*s, path, {{"n", 1 + outage}}).ok());
            QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), before + 2, kWaitMs);
            QCOMPARE(listened.snapshots.last().fields.value("n"), DocumentValue(1 + outage));
            QCOMPARE(listened.failures.size(), outage);
        }
    }

    // A server that stops answering without closing anything is noticed by the connection's
    // keepalive; the listener resumes once it answers again.
    void listenNoticesFrozenServer()
    {
        OwnEmulator emulator("VELMO_TEST_FIRESTORE_SPARE_PORT");
        QVERIFY(emulator.start());
        // Keepalives go out every second instead of every thirty, and their answers are awaited
        // for one second, so the freeze shows well within kWaitMs.
        auto s = store(projectFor("listenNoticesFrozenServer"), emulator.hostAndPort(), 1000);
        const QString path = QStringLiteral("hub/owner");
        QVERIFY(write(*s, path, {{"n", 1}}).ok());
        Listened listened;
        follow(*s, path, listened);
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 1, kWaitMs);

        // SIGSTOP halts the process but leaves its sockets open: the client sees no close, only
        // answers that do not come.
        QVERIFY(emulator.signal(SIGSTOP));
        QTRY_COMPARE_WITH_TIMEOUT(listened.failures.size(), 1, kWaitMs);
        // Comes before the check of the text, because a failing QVERIFY2 leaves the function at
        // once and would leave the server frozen.
        QVERIFY(emulator.signal(SIGCONT));
        QVERIFY2(listened.failures.first().startsWith("UNAVAILABLE: "), qPrintable(listened.failures.first()));
        QTRY_COMPARE_WITH_TIMEOUT(listened.snapshots.size(), 2, kWaitMs);
        // Unlike after a restart, the emulator kept its memory, so the document is still there.
        QVERIFY(listened.snapshots.last().exists);
        QCOMPARE(listened.failures.size(), 1);
    }

    // Destroying the store cancels what is still running: no callback afterwards, and no wait for a
    // server that answers nothing or is gone. Several rounds: the calls' last moments on the store's
    // call thread race the store's end, and a channel freed on a thread serving its calls once
    // brought the process down.
    void destroyedWithCallsInFlight()
    {
        enum class Server { Answering, Frozen, Gone };
        const Server a = Server::Answering;
        OwnEmulator emulator("VELMO_TEST_FIRESTORE_SPARE_PORT");
        QVERIFY(emulator.start());
        const QString path = QStringLiteral("hub/owner");
        // Gone has to come last, since its round stops the emulator and does not start it again;
        // the Frozen round wakes it at its end.
        for (const Server server : {a, a, a, a, a, a, a, a, Server::Frozen, Server::Gone}) {
            // Calls that would wait ten minutes for their deadline: the end must not wait for them.
            auto s = store(projectFor("destroyedWithCallsInFlight"), emulator.hostAndPort(), 30000, kCallMinutesMs);
            // A completed write means that the store has reached the server before the calls that
            // are to be cut off begin.
            QVERIFY(write(*s, path, {{"n", 1}}).ok());
            int answers = 0;
            // Takes any argument, so it can stand in for each callback: results, statuses,
            // snapshots and failure texts all count as one answer.
            const auto count = [&](auto) { ++answers; };
            if (server == Server::Frozen)
                QVERIFY(emulator.signal(SIGSTOP));
            if (server == Server::Gone) {
                // A listen stream reopened after its server went waits for it inside gRPC, on no
                // connection yet.
                s->listen(path, nullptr, count, count);
                QTRY_COMPARE_WITH_TIMEOUT(answers, 1, kWaitMs); // the snapshot
                QVERIFY(emulator.stop());
                QTRY_COMPARE_WITH_TIMEOUT(answers, 2, kWaitMs); // the failure
                QTest::qWait(1000); // the first retry comes after half a second
                // The snapshot and the failure were expected; from here on a single answer is one
                // too many.
                answers = 0;
            }
            // No event loop runs between these four calls and s.reset(), so even an answer that
            // has already come in must be dropped with the store.
            s->get(path, nullptr, count);
            s->merge(path, {{"n", 2}}, nullptr, count);
            DocumentQuery q {QStringLiteral("hub"), {}, DocumentQuery::Op::Equal, {}, {}, false, 0};
            s->query(q, nullptr, count);
            s->listen(path, nullptr, count, count);
            QElapsedTimer timer;
            timer.start();
            s.reset();
            // Far below the calls' deadline, far above what a loaded machine takes to end the store.
            QVERIFY2(timer.elapsed() < kCallMinutesMs / 10, qPrintable(QString::number(timer.elapsed())));
            // Gives anything still queued the chance to run; without it the count could be zero
            // merely because the event loop had not turned.
            QTest::qWait(300);
            QCOMPARE(answers, 0);
            // The next round begins with a write that needs an answering server.
            if (server == Server::Frozen)
                QVERIFY(emulator.signal(SIGCONT));
        }
    }

    // No network: every call says so in the words the program matches on.
    void unknownHost()
    {
        // The ending .invalid is reserved so that it does not resolve, which makes the lookup fail
        // with or without a network.
        auto s = store(projectFor("unknownHost"), QStringLiteral("nonexistent.invalid:1"));
        const QString expected = QStringLiteral("Failed host lookup: 'nonexistent.invalid'");
        // Compared whole: the host appears without its port, and no status word stands in front,
        // unlike the "UNAVAILABLE: " of an outage.
        QCOMPARE(read(*s, QStringLiteral("hub/owner")).error(), expected);
        QCOMPARE(write(*s, QStringLiteral("hub/owner"), {{"a", 1}}, true).error(), expected);
        Listened listened;
        follow(*s, QStringLiteral("hub/owner"), listened);
        QTRY_COMPARE_WITH_TIMEOUT(listened.failures.size(), 1, kWaitMs);
        QCOMPARE(listened.failures.first(), expected);
        // Leaves time for retries, the first of which comes after half a second; they meet the
        // same error and must not report it again.
        QTest::qWait(1500);
        QCOMPARE(listened.failures.size(), 1);
    }
};

// A QCoreApplication is enough: the waiting macros need an event loop but no display.
QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
