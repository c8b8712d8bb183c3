/*
 * Tests how the console board in the cloud is made from the desk's database and brought up to date
 * after an outage. One test works without a cloud: it builds a board state and compares it with
 * hand-made boards. The other runs the whole program against an emulator, takes the cloud away by
 * stopping that emulator or by cutting a TCP relay in front of it, changes plays meanwhile, and
 * waits for the board to agree again. The desk writes through one store while the test reads
 * through a second that does not pass the relay, so what is checked is what really arrived.
 * Message bars are recorded alongside, to show that each change of state was announced once.
 */
#include "admin/AdminSettingsPage.h"
#include "catalogue/ConsoleOperations.h"
#include "cloud/DeferredDocumentStore.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "hub/BoardState.h"
#include "hub/CloudCatchUp.h"
#include "hub/CloudFreshness.h"
#include "hub/ConsoleUpload.h"
#include "notify/MessageArea.h"
#include "notify/MessageBar.h"
#include "play/PlayServices.h"
#include "prefs/Preferences.h"
#include "shell/AppRoot.h"
#include "support/AppHarness.h"
#include "support/Await.h"
#include "support/Fixtures.h"
#include "support/OwnEmulator.h"
#include "support/TestContext.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace velmo;
using velmo::test::OwnEmulator;
using test::await;

namespace {

// The limit for each wait that needs the desk to send something after the outage, not an expected
// duration; the time really taken is printed with qInfo.
constexpr int kCatchUpWaitMs = 60000;
const QString kProject = QStringLiteral("demo-velmo-board");

// A TCP relay between the desk and the emulator that can drop every connection and then hold new
// ones without an answer (a network that went away), and pass traffic again.
class Relay final : public QObject {
public:
    // Port 0, which is what an unset environment variable gives, lets the system choose a free
    // port; hostAndPort() reads the real one back from the server, so it is right either way.
    Relay(quint16 port, quint16 target) : m_target(target)
    {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                accept(client);
        });
        if (!m_server.listen(QHostAddress::LocalHost, port))
            qFatal("The relay cannot listen on port %d: %s", port, qPrintable(m_server.errorString()));
    }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    // Every open connection is cut; new ones are accepted and never answered.
    void drop()
    {
        // The flag goes down before the cut, so a client that reconnects at once is held and not
        // passed on.
        m_passing = false;
        cutAll();
    }
    // What was held is cut (its peer notices at once), and new connections pass again.
    void restore()
    {
        // A held socket was given no upstream when it was accepted and would stay mute even with
        // the flag up. Cutting it makes its peer connect anew, and that connection is then passed.
        cutAll();
        m_passing = true;
    }

private:
    void accept(QTcpSocket* client)
    {
        // The server owns the sockets it hands out; taking this one over gives both ends of a
        // connection the same owner.
        client->setParent(this);
        m_sockets.append(client);
        if (!m_passing)
            return; // held: nothing is read, nothing answers
        auto* upstream = new QTcpSocket(this);
        m_sockets.append(upstream);
        // Bytes are taken out of the sender only once the receiver is connected. A request that
        // arrives while the upstream is still connecting therefore stays in the client's buffer,
        // and the pipe run on the upstream's connected signal sends it on.
        const auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        };
        // The other socket is the context of each connection, so a handler cannot run after either
        // of the two sockets it uses has been destroyed.
        connect(client, &QTcpSocket::readyRead, upstream, [=] { pipe(client, upstream); });
        connect(upstream, &QTcpSocket::readyRead, client, [=] { pipe(upstream, client); });
        connect(upstream, &QTcpSocket::connected, client, [=] { pipe(client, upstream); });
        // disconnectFromHost() first sends what is still waiting to be written, so the end of an
        // answer is not lost when one side closes.
        connect(client, &QTcpSocket::disconnected, upstream, [=] { upstream->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::disconnected, client, [=] { client->disconnectFromHost(); });
        // A refused connection to the target is reported as an error; the client is cut then and
        // not left waiting for an answer.
        connect(upstream, &QTcpSocket::errorOccurred, client, [=] { client->abort(); });
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
    }
    void cutAll()
    {
        // The list is emptied before the first abort, because abort() emits disconnected at once
        // and runs the handlers above in the middle of this loop. Sockets already destroyed read
        // as null and are skipped.
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_sockets, {}))
            if (socket) {
                socket->abort();
                // Deleted later, as the socket's own signals may still be being delivered.
                socket->deleteLater();
            }
    }

    QTcpServer m_server;
    quint16 m_target;
    // Looked at only when a connection is accepted, so changing it does not affect connections
    // already open; that is why drop() and restore() also cut.
    bool m_passing = true;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// Every message bar the window raised, in order.
class BarRecorder final : public QObject {
public:
    // Looks at the current bar every 20 ms and notes its text once, when the bar is first seen.
    // The root is held by reference and must outlive the recorder, so declare the recorder after
    // the harness.
    explicit BarRecorder(AppRoot& root)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, &root] {
            MessageBar* shown = root.messageArea()->current();
            if (shown && shown != m_last) {
                m_last = shown;
                texts << shown->text();
            }
        });
        m_poll.start(20);
    }
    // Matches by the beginning, because the message about the lost cloud goes on with a time.
    int count(const QString& start) const
    {
        return int(std::count_if(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.startsWith(start); }));
    }
    QStringList texts;

private:
    QTimer m_poll;
    // Becomes null when the bar is destroyed, so a later bar that happens to get the same address
    // is still noted as new.
    QPointer<MessageBar> m_last;
};

const QString kUnreachable = QStringLiteral("The cloud cannot be reached since ");
const QString kBack = QStringLiteral("The cloud is reachable again");

} // namespace

class TestBoard : public QObject {
    Q_OBJECT

    static DocumentFields read(DocumentStore& store, const QString& path)
    {
        // A failed read gives no fields, so a polling check simply sees a value that does not
        // match yet and tries again.
        const auto got = *await<Result<DocumentSnapshot>>([&](auto done) { store.get(path, nullptr, done); });
        return got ? got->fields : DocumentFields {};
    }

private slots:
    // The board the desk's state makes, and what of a board differs from it.
    void boardFromDesk()
    {
        test::TestContext tc;
        LocalDatabase& db = tc.ctx().db();
        const DateTime now = tc.clock().now();
        // The names are chosen to collide once spaces are removed: "PS 5" and "PS5" share the key
        // PS5, and "con soles" would become "consoles", the field that holds the list of names.
        for (const char* name : {"PS 5", "PS5", "Xbox 1", "con soles", "TV 1"})
            QVERIFY(test::addConsole(db, QString::fromLatin1(name), QStringLiteral("Default"), now));
        StartPlayRequest request;
        request.console = QStringLiteral("PS 5");
        request.customer = QStringLiteral("Ama");
        request.picked = timeofday::make(1, 30);
        QVERIFY(tc.app().play().ops().startPlay(request));
        // Busy with no play behind it (a play deleted by hand): busy all the same, nobody, no end.
        ConsoleCompanion busy;
        busy.status = QStringLiteral("Busy");
        QVERIFY(db.update(busy, QStringLiteral("name = ?"), {QStringLiteral("TV 1")}));

        const auto desk = BoardState::ofDesk(db, now);
        QVERIFY2(desk, qPrintable(desk.error()));
        // The names keep the order in which the consoles were added, and "con soles" is among them
        // although it gets no entry of its own below.
        QCOMPARE(desk->names, (QStringList {"PS 5", "PS5", "Xbox 1", "con soles", "TV 1"}));
        QCOMPARE(desk->entries.keys(), (QStringList {"PS5", "TV1", "Xbox1"}));
        // The free "PS5" after the busy "PS 5" does not hide it.
        const DocumentFields ps5 = desk->entries.value("PS5").toMap();
        QCOMPARE(ps5.value("status").toString(), QStringLiteral("Busy"));
        QCOMPARE(ps5.value("console").toString(), QStringLiteral("PS 5"));
        QCOMPARE(ps5.value("user").toString(), QStringLiteral("Ama"));
        QCOMPARE(ps5.value("endTime").toDateTime(), (now + std::chrono::minutes(90)).toQDateTime().toUTC());
        const DocumentFields tv = desk->entries.value("TV1").toMap();
        QCOMPARE(tv.value("status").toString(), QStringLiteral("Busy"));
        QVERIFY(tv.value("user").isNull() && tv.value("endTime").isNull());

        // Against a board: an upload's free map counts as the same; a stale status, a lost map or
        // an end off by more than the sub-second the desk does not keep is sent; the names only
        // when the board has none.
        DocumentFields board {{"consoles", DocumentArray {QStringLiteral("PS 5")}}, {"PS5", desk->entries.value("PS5")},
            {"Xbox1",
                DocumentFields {{"console", QStringLiteral("Xbox 1")}, {"consoleType", QStringLiteral("Xbox")},
                    {"status", QStringLiteral("Free")}, {"endsAt", nullptr}, {"user", nullptr}}},
            {"TV1", DocumentFields {{"console", QStringLiteral("TV 1")}, {"status", QStringLiteral("Free")}}}};
        // Only TV1 differs in status. The list of names is left alone although it holds one name
        // and the desk has five.
        QCOMPARE(desk->changesTo(board).keys(), QStringList {"TV1"});
        DocumentFields later = ps5;
        // 999,000 microseconds is just under a second, so PS5 still counts as equal; the
        // 60,000,000 used next is a whole minute and makes it differ.
        later.insert("endTime", DocumentValue::timestamp(ps5.value("endTime").toMicroseconds() + 999'000));
        board.insert("PS5", later);
        QCOMPARE(desk->changesTo(board).keys(), QStringList {"TV1"});
        later.insert("endTime", DocumentValue::timestamp(ps5.value("endTime").toMicroseconds() + 60'000'000));
        board.insert("PS5", later);
        board.remove("Xbox1");
        QCOMPARE(desk->changesTo(board).keys(), (QStringList {"PS5", "TV1", "Xbox1"}));
        board.remove("consoles");
        QCOMPARE(desk->changesTo(board).value("consoles").toArray().size(), 5);
    }

    // The cloud goes away mid-day while plays start, pause and stop and a console is force-freed;
    // once it answers again the board shows what the desk shows, the paused online customer's
    // document says so, and the message bar said once that the cloud was away and once that it is
    // back.
    void catchesUpAfterOutage_data()
    {
        QTest::addColumn<bool>("relayed");
        QTest::newRow("emulator killed and restarted empty") << false;
        QTest::newRow("relay drops everything for 35 s") << true;
    }
    void catchesUpAfterOutage()
    {
        QFETCH(bool, relayed);
        OwnEmulator own("VELMO_TEST_BOARD_EMULATOR_PORT");
        std::unique_ptr<Relay> relay;
        QString direct; // where the test itself reads the cloud
        QString desk; // where the desk writes
        if (relayed) {
            direct = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
            // The part after the last colon is the port: "localhost:8080" gives 8080.
            const quint16 target = quint16(direct.section(QLatin1Char(':'), -1).toUInt());
            relay
                = std::make_unique<Relay>(quint16(qEnvironmentVariableIntValue("VELMO_TEST_BOARD_RELAY_PORT")), target);
            desk = relay->hostAndPort();
        } else {
            QVERIFY(own.start());
            direct = desk = own.hostAndPort();
        }
        // The relayed case uses an emulator this test did not start, so the time in the id keeps
        // documents of earlier runs out of the way.
        const QString uid = QStringLiteral("board-%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString kofi = uid + QStringLiteral("-kofi");
        test::TestContext tc(test::at(2026, 12, 16, 14, 3, 7), [&](Assembly::Options& options) {
            options.account = std::make_unique<FixedAccount>(uid);
            DocumentStoreOptions store;
            store.endpoint = DocumentEndpoint::emulator(desk, kProject);
            // A held connection never answers, so it is this limit that ends a call made during
            // the outage.
            store.callTimeoutMs = 5000;
            options.documents = std::make_unique<DeferredDocumentStore>(store);
        });
        DocumentStoreOptions viewOptions;
        viewOptions.endpoint = DocumentEndpoint::emulator(direct, kProject);
        viewOptions.callTimeoutMs = 5000;
        DeferredDocumentStore view(viewOptions); // the cloud as the companion app sees it
        AppContext& ctx = tc.ctx();
        const QString boardPath = QStringLiteral("consoles/") + uid;

        QVERIFY(await<Status>([&](auto done) {
            view.replace(QStringLiteral("hub/") + uid, {{"hubName", QStringLiteral("Velmo Lounge")}}, nullptr, done);
        })->ok());
        for (const char* name : {"PS 5", "TV 1", "TV 2", "Xbox 1"})
            QVERIFY(test::addConsole(ctx.db(), QString::fromLatin1(name), QStringLiteral("Default"), tc.clock().now()));
        ConsoleUpload upload(ctx);
        QVERIFY(await<Status>([&](auto done) { upload.upload(*upload.plan(), nullptr, done); })->ok());

        test::AppHarness harness(tc, QSize(1280, 800), true); // the home screen follows the hub
        BarRecorder bars(harness.root());
        QTRY_COMPARE_WITH_TIMEOUT(
            ctx.prefs().get(pref::hubName, QString()), QStringLiteral("Velmo Lounge"), test::kAwaitMs);

        PlayOperations& ops = tc.app().play().ops();
        // Returns the play as read back from the database, since pause and stop take a record. A
        // failure is fatal because QVERIFY cannot return from a lambda that gives a value.
        const auto start = [&](const char* console, const char* customer, const QString& customerUid = {}) {
            StartPlayRequest request;
            request.console = QString::fromLatin1(console);
            request.customer = QString::fromLatin1(customer);
            request.uid = customerUid;
            request.picked = timeofday::make(1, 0);
            const Result<qint64> id = ops.startPlay(request);
            if (!id)
                qFatal("startPlay: %s", qPrintable(id.error()));
            return *ctx.db().getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {*id}));
        };
        start("TV 1", "Ama");
        const RecordData tv2 = start("TV 2", "Kofi", kofi);
        const RecordData xbox = start("Xbox 1", "Yaw");
        QTRY_COMPARE_WITH_TIMEOUT(
            read(view, boardPath).value("Xbox1").value("status").toString(), QStringLiteral("Busy"), test::kAwaitMs);
        // Everything must have been sent before the cloud goes, so that whatever is behind later
        // comes from the outage alone.
        QTRY_VERIFY_WITH_TIMEOUT(!tc.app().catchUp().running() && !tc.app().catchUp().behind(), test::kAwaitMs);

        // Away.
        QElapsedTimer outage;
        outage.start();
        if (relayed)
            relay->drop();
        else
            QVERIFY(own.stop());
        QTRY_COMPARE_WITH_TIMEOUT(bars.count(kUnreachable), 1, test::kAwaitMs);
        QVERIFY(!tc.app().cloudFreshness().bookingsAreLive());

        // The test clock goes from 14:03:07 to 14:08:07. Times from before the outage therefore
        // show as 02:03 PM and those after it as 02:08 PM, however long the real waits take.
        tc.clock().advance(std::chrono::minutes(5));
        const RecordData ps5 = start("PS 5", "Esi");
        QVERIFY(ops.pause(tv2));
        QVERIFY(ConsoleOperations(ctx.db(), tc.clock()).forceFree(QStringLiteral("TV 1")).ok());
        QVERIFY(ops.stop(xbox));
        QTRY_VERIFY_WITH_TIMEOUT(tc.app().cloudFreshness().boardIsBehind(), test::kAwaitMs);
        {
            AdminSettingsPage page(ctx);
            page.followCloudFreshness(tc.app().cloudFreshness());
            auto* label = page.findChild<QLabel*>(QStringLiteral("cloudFreshnessLabel"));
            QVERIFY(label);
            QVERIFY2(label->text().contains("Console board last up to date: 16 Dec, 2026  02:03 PM (catching up)"),
                qPrintable(label->text()));
            QVERIFY2(
                label->text().contains("Bookings last up to date: 16 Dec, 2026  02:03 PM"), qPrintable(label->text()));
        }
        // Counts from the start of the outage, so if the steps above took 12 s only 23 s are
        // waited; the maximum keeps the wait from going negative.
        if (relayed)
            QTest::qWait(int(std::max<qint64>(0, 35000 - outage.elapsed())));

        // Back.
        if (relayed)
            relay->restore();
        else
            QVERIFY(own.start());
        QElapsedTimer back;
        back.start();
        const auto boardText = [&] {
            const DocumentFields board = read(view, boardPath);
            QStringList out;
            for (const char* key : {"PS5", "TV1", "TV2", "Xbox1"}) {
                const DocumentValue entry = board.value(QString::fromLatin1(key));
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(QLatin1String(key), entry.value("status").toString(), entry.value("user").toText(),
                               entry.value("endTime").toText());
            }
            return out;
        };
        // Esi's play starts at 14:08:07 with one hour picked, so it ends at 15:08:07; it is put
        // through the same toText() as the board's value, so the two compare as text.
        const QString psEnd = DocumentValue((ps5.startTime + std::chrono::hours(1)).toQDateTime().toUTC()).toText();
        // TV 2 is expected free although Kofi's play is only paused: the pause shows in the
        // customer's document, not on the board.
        const QStringList expected {
            "PS5 Busy \"Esi\" " + psEnd, "TV1 Free null null", "TV2 Free null null", "Xbox1 Free null null"};
        QTRY_COMPARE_WITH_TIMEOUT(boardText(), expected, kCatchUpWaitMs);
        qInfo("The board caught up %lld ms after the cloud came back", back.elapsed());
        // The restarted emulator has lost the list of names as well, so it must have been sent
        // again with the entries.
        QVERIFY(read(view, boardPath).value("consoles").isArray());
        const auto pausedOn = [&] {
            // The customer's document keeps the pause under the hub's name without its space.
            return read(view, QStringLiteral("client/") + kofi)
                .value("VelmoLounge")
                .value("pausedTime")
                .value("console");
        };
        QTRY_COMPARE_WITH_TIMEOUT(pausedOn(), DocumentValue(QStringLiteral("TV 2")), kCatchUpWaitMs);
        qInfo("The paused customer caught up %lld ms after the cloud came back", back.elapsed());

        QTRY_COMPARE_WITH_TIMEOUT(bars.count(kBack), 1, test::kAwaitMs);
        // Still one, so the failed attempts during the outage raised no further message.
        QCOMPARE(bars.count(kUnreachable), 1);
        QVERIFY2(bars.texts.contains(kUnreachable
                     + QStringLiteral("16 Dec, 2026  02:03 PM: bookings and the console "
                                      "board wait until it is back")),
            qPrintable(bars.texts.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(!tc.app().cloudFreshness().boardIsBehind(), test::kAwaitMs);
        AdminSettingsPage page(ctx);
        page.followCloudFreshness(tc.app().cloudFreshness());
        const QString freshness = page.findChild<QLabel*>(QStringLiteral("cloudFreshnessLabel"))->text();
        QVERIFY2(freshness.contains("Console board up to date: 16 Dec, 2026  02:08 PM"), qPrintable(freshness));
        QVERIFY2(freshness.contains("Bookings up to date: followed live since 16 Dec, 2026  02:08 PM"),
            qPrintable(freshness));

        // With the cloud there, a force-free (which writes nothing to the cloud itself) reaches the
        // board too.
        QVERIFY(ConsoleOperations(ctx.db(), tc.clock()).forceFree(QStringLiteral("PS 5")).ok());
        QTRY_COMPARE_WITH_TIMEOUT(read(view, boardPath).value("PS5").value("status").toString(), QStringLiteral("Free"),
            kCatchUpWaitMs);
    }
};

// The pages and labels are widgets and need the application object this macro creates.
QTEST_MAIN(TestBoard)
#include "tst_board.moc"
