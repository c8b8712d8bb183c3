#include "cloud/DeferredDocumentStore.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "hub/ConsoleUpload.h"
#include "hub/HubCompletion.h"
#include "hub/HubDirectory.h"
#include "hub/screens/UploadConsoleDialog.h"
#include "play/PlayCloud.h"
#include "play/PlayServices.h"
#include "prefs/ConsoleUploadMark.h"
#include "prefs/Preferences.h"
#include "support/Await.h"
#include "support/Fixtures.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"

#include <QPushButton>
#include <QtTest>

using namespace velmo;
using test::await;

namespace {

// The console board's writes, one line each.
class BoardLog final : public PlayCloud {
public:
    void setBusy(const QString& console, const QString&, DateTime) override { calls << "busy " + console; }
    void setFree(const QString& console) override { calls << "free " + console; }
    void setPaused(const QString&, const QString&, DateTime, DateTime) override { }
    void setResumed(const QString&) override { }
    QStringList calls;
};

const QString kProject = QStringLiteral("demo-velmo-owner");

// A desk signed in as an owner of its own, on a project of the Firestore emulator that only this test
// writes; who is signed in can change, as after a log-out and another owner's sign-in.
struct Desk {
    QString uid;
    FixedAccount* account = nullptr;
    BoardLog* board = nullptr;
    test::TestContext tc;

    explicit Desk(const char* name)
        : uid(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QDateTime::currentMSecsSinceEpoch())),
          tc(test::at(2026, 12, 16, 14, 3, 7), [this](Assembly::Options& options) {
              auto fixed = std::make_unique<FixedAccount>(uid);
              account = fixed.get();
              options.account = std::move(fixed);
              auto log = std::make_unique<BoardLog>();
              board = log.get();
              options.playCloud = std::move(log);
              DocumentStoreOptions store;
              store.endpoint.projectId = kProject;
              store.callTimeoutMs = 5000;
              options.documents = std::make_unique<DeferredDocumentStore>(store);
          })
    {
    }
    AppContext& ctx() { return tc.ctx(); }
    DocumentSnapshot read(const QString& path)
    {
        const auto got
            = *await<Result<DocumentSnapshot>>([&](auto done) { ctx().documents().get(path, nullptr, done); });
        if (!got)
            qFatal("%s", qPrintable(got.error()));
        return *got;
    }
    Status write(const QString& path, const DocumentFields& fields)
    {
        return *await<Status>([&](auto done) { ctx().documents().replace(path, fields, nullptr, done); });
    }
    // The directory's entries for this desk's owner.
    DocumentArray listed()
    {
        DocumentArray out;
        for (const DocumentValue& entry : read(QStringLiteral("global/hub")).fields.value("hubs").toArray())
            if (entry.value("uid").toString() == uid)
                out.append(entry);
        return out;
    }
    bool startPlay(const QString& console)
    {
        StartPlayRequest request;
        request.console = console;
        request.customer = QStringLiteral("Ama");
        request.picked = timeofday::oneHour();
        return tc.app().play().ops().startPlay(request).ok();
    }
};

DocumentValue entry(const QString& name, const QString& uid)
{
    return DocumentFields {{"name", name}, {"uid", uid}};
}

} // namespace

class TestHubOwner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The directory exists, with somebody else's hub in it, as it does in the cloud.
        Desk other("other");
        QVERIFY(other.write(QStringLiteral("global/hub"), {{"hubs", DocumentArray {entry("Other", other.uid)}}}).ok());
    }

    // What a sign-up that stopped half-way left undone is finished, under the best name known; a
    // complete hub is left as it is.
    void completesTheHub_data()
    {
        QTest::addColumn<bool>("hubDocument");
        QTest::addColumn<QString>("hubName"); // the hub document's, when there is one
        QTest::addColumn<QString>("ownerHubName"); // the owner document's; empty: no owner document
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no hub document: the owner document names it") << false << ""
                                                                      << "Ama's Lounge" << false << "Ama's Lounge";
        QTest::newRow("hub document without a name: the preference names it") << true << ""
                                                                              << "" << false << "Kofi's Den";
        QTest::newRow("a name of blanks is no name") << true << "  "
                                                     << "Ama's Lounge" << false << "Ama's Lounge";
        QTest::newRow("named but not in the directory") << true << "Esi's Place"
                                                        << "Ama's Lounge" << false << "Esi's Place";
        QTest::newRow("complete") << true << "Esi's Place"
                                  << "Ama's Lounge" << true << "Esi's Place";
    }
    void completesTheHub()
    {
        QFETCH(bool, hubDocument);
        QFETCH(QString, hubName);
        QFETCH(QString, ownerHubName);
        QFETCH(bool, listed);
        QFETCH(QString, expected);
        Desk desk("complete");
        desk.ctx().prefs().set(pref::hubName, QStringLiteral("Kofi's Den"));
        const DocumentFields booking {{"name", QStringLiteral("Yaw")}, {"console", QStringLiteral("PS 5")}};
        if (hubDocument) {
            DocumentFields hub {{"bookedConsole", DocumentArray {booking}}};
            if (!hubName.isEmpty())
                hub.insert("hubName", hubName);
            QVERIFY(desk.write(QStringLiteral("hub/") + desk.uid, hub).ok());
        }
        if (!ownerHubName.isEmpty())
            QVERIFY(desk.write(QStringLiteral("adminUser/") + desk.uid, {{"hubName", ownerHubName}}).ok());
        if (listed) {
            QVERIFY(await<Status>([&](auto done) {
                enterHubDirectory(desk.ctx(), desk.uid, hubName, nullptr, done);
            })->ok());
        }
        const DocumentArray directoryBefore = desk.read(QStringLiteral("global/hub")).fields.value("hubs").toArray();

        const auto completed = *await<Status>([&](auto done) { completeHub(desk.ctx(), nullptr, done); });
        QVERIFY2(completed.ok(), qPrintable(completed.ok() ? QString() : completed.error()));
        const DocumentSnapshot hub = desk.read(QStringLiteral("hub/") + desk.uid);
        QCOMPARE(hub.fields.value("hubName").toString(), expected);
        if (hubDocument)
            QCOMPARE(hub.fields.value("bookedConsole").toArray(), DocumentArray {booking});
        QCOMPARE(desk.listed(), DocumentArray {entry(expected, desk.uid)});
        if (listed)
            QCOMPARE(desk.read(QStringLiteral("global/hub")).fields.value("hubs").toArray(), directoryBefore);
        else
            QVERIFY(desk.read(QStringLiteral("global/hub"))
                        .fields.value("hubs")
                        .toArray()
                        .contains(directoryBefore.last()));
    }

    // An upload counts for the owner whose board it wrote: after another owner signs in, the desk
    // no longer writes console states to a board that owner never uploaded.
    void theUploadBelongsToItsOwner()
    {
        Desk desk("uploader");
        AppContext& ctx = desk.ctx();
        QVERIFY(test::addConsoleType(ctx.db(), QStringLiteral("PS5"), ctx.clock().now()).ok());
        for (const QString& name : {QStringLiteral("PS 5 A"), QStringLiteral("PS 5 B"), QStringLiteral("PS 5 C")})
            QVERIFY(test::addConsole(ctx.db(), name, QStringLiteral("PS5"), ctx.clock().now()).ok());
        ConsoleUpload upload(ctx);
        const auto plan = upload.plan();
        QVERIFY(plan.ok());
        QVERIFY(await<Status>([&](auto done) { upload.upload(*plan, nullptr, done); })->ok());
        QVERIFY(consoleListUploaded(ctx.prefs(), ctx.account()));
        QVERIFY(desk.startPlay(QStringLiteral("PS 5 A")));
        QCOMPARE(desk.board->calls, QStringList {"busy PS 5 A"});

        desk.account->setUid(desk.uid + QStringLiteral("-next"));
        QVERIFY(!consoleListUploaded(ctx.prefs(), ctx.account()));
        QVERIFY(desk.startPlay(QStringLiteral("PS 5 B")));
        QCOMPARE(desk.board->calls, QStringList {"busy PS 5 A"});

        desk.account->setUid(desk.uid); // the first owner is back: the board is still theirs
        QVERIFY(desk.startPlay(QStringLiteral("PS 5 C")));
        QCOMPARE(desk.board->calls, (QStringList {"busy PS 5 A", "busy PS 5 C"}));
    }

    // An upload an earlier version marked (no owner named) belongs to the owner signed in when it is
    // first read; read with nobody signed in, its owner cannot be known and it is dropped.
    void anEarlierVersionsUploadMark_data()
    {
        QTest::addColumn<QString>("firstReadBy"); // empty: nobody signed in
        QTest::addColumn<bool>("forOwner");
        QTest::newRow("read with the owner signed in") << "owner-a" << true;
        QTest::newRow("read with nobody signed in") << "" << false;
    }
    void anEarlierVersionsUploadMark()
    {
        QFETCH(QString, firstReadBy);
        QFETCH(bool, forOwner);
        test::TestContext tc;
        Preferences& prefs = tc.ctx().prefs();
        prefs.set(pref::uploadedConsole, true);
        prefs.remove(pref::uploadedConsoleUid);
        settleUntiedConsoleUpload(prefs, firstReadBy);
        QCOMPARE(consoleListUploaded(prefs, FixedAccount(QStringLiteral("owner-a"))), forOwner);
        QVERIFY(!consoleListUploaded(prefs, FixedAccount(QStringLiteral("owner-b"))));
        QVERIFY(!consoleListUploaded(prefs, FixedAccount()));
        // Read first by whoever is signed in, with no start in between, it is theirs.
        prefs.set(pref::uploadedConsole, true);
        prefs.remove(pref::uploadedConsoleUid);
        QVERIFY(consoleListUploaded(prefs, FixedAccount(QStringLiteral("owner-b"))));
        QVERIFY(!consoleListUploaded(prefs, FixedAccount(QStringLiteral("owner-a"))));
    }

    // "Upload Console" is offered only once the console list was read: a list that could not be
    // read would empty the board.
    void uploadWaitsForTheConsoleList_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("read") << true;
        QTest::newRow("cannot be read") << false;
    }
    void uploadWaitsForTheConsoleList()
    {
        QFETCH(bool, readable);
        Desk desk("unread");
        AppContext& ctx = desk.ctx();
        if (!readable)
            QVERIFY(ctx.db().write(QStringLiteral("console"), QStringLiteral("DROP TABLE console")).ok());
        auto* dialog = new UploadConsoleDialog(ctx, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* send = test::find<QPushButton>(dialog, QStringLiteral("uploadButton"));
        QVERIFY(!send->isEnabled());
        dialog->open();
        if (readable) {
            QTRY_VERIFY(send->isEnabled());
        } else {
            const auto toldWhy = [] {
                for (const test::ToastInfo& toast : test::visibleToasts())
                    if (toast.kind == u"error" && toast.text.startsWith(u"The consoles could not be read: "))
                        return true;
                return false;
            };
            QTRY_VERIFY(toldWhy());
            QVERIFY(!send->isEnabled());
            test::click(send);
            QCOMPARE(dialog->status(), QStringLiteral("Uploading Consoles to the cloud"));
            QVERIFY(!desk.read(QStringLiteral("consoles/") + desk.uid).exists);
        }
        dialog->close();
    }
};

QTEST_MAIN(TestHubOwner)
#include "tst_hub_owner.moc"
