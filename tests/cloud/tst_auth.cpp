/*
 * Runs AuthClient and SignedDocumentStore through sign-up, sign-in, token renewal, sign-out and
 * failures, mostly against a live authentication emulator whose host comes from an environment
 * variable. A test usually creates an account through one client, alters the copied session to
 * make it stale or unusable, and starts a second client from that copy. Asynchronous calls go
 * through await, which hands back an optional holding the callback's argument. Two in-memory
 * doubles cover the rest: a scripted web client for answers the emulator will not give, and a
 * recording store that shows which token a document call would carry. Accounts are wiped once,
 * before the first test, so tests and rows keep apart by using different e-mail addresses.
 */
#include "cloud/AuthClient.h"
#include "cloud/SignedDocumentStore.h"
#include "core/Clock.h"
#include "net/DeferredHttpClient.h"
#include "support/Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo;

namespace {

// The project tools/emulators.sh starts the emulator for.
constexpr char kEmulatorProject[] = "demo-velmo";
// Serves both as the transfer timeout of the emulator helper requests and as the longest wait for
// a renewal signal.
constexpr int kWaitMs = 40000;
// Every account made by the signUp helper has this password, so a row that wants a wrong one must
// pass something else.
const QString kPassword = QStringLiteral("secret-pass-1");

using test::await;

// A web client that answers from a script, for what the emulator cannot be made to do. It records
// every request and answers each a moment later.
class ScriptedHttp final : public QObject, public HttpClient {
public:
    // Called when the answer falls due, not when the request is sent, so it must be set before the
    // event loop runs.
    std::function<HttpAnswer(const HttpRequest&)> answer;
    // Filled at the moment of sending, so count() also includes requests still waiting for their
    // answer.
    QList<HttpRequest> requests;

    // The request is copied into the timer's closure, so the caller's object may be gone by the
    // time the script sees it.
    Handle send(const HttpRequest& request, QObject* context, std::function<void(const HttpAnswer&)> done) override
    {
        requests.append(request);
        // The zero timer puts the answer off to the next turn of the event loop, so done never
        // runs inside send. That lets a test start two calls that are both under way before either
        // is answered. With this object as the timer's context, pending answers are dropped when
        // it is destroyed.
        QTimer::singleShot(0, this,
            [this, request, guard = QPointer<QObject>(context), bound = context != nullptr, done = std::move(done)] {
                // A QPointer is null both for a context that was destroyed and for one that was
                // never given; bound tells them apart. A null context still gets its answer, a
                // destroyed one does not.
                if (guard || !bound)
                    done(answer(request));
            });
        // The handle is the request's position counted from 1, so no sent request gets the 0 that
        // download returns.
        return HttpClient::Handle(requests.size());
    }
    Handle download(const HttpDownload&, QObject*, DownloadProgress, std::function<void(const HttpAnswer&)>) override
    {
        return 0; // the sign-in downloads nothing
    }
    // Does nothing, so a request that was cancelled is still answered by its timer.
    void cancel(Handle) override { }
    // Compares the end of the path alone, which leaves out the query: an address ending in
    // "accounts:lookup?key=key" counts for "accounts:lookup".
    qsizetype count(const QString& pathEnd) const
    {
        return std::count_if(
            requests.begin(), requests.end(), [&](const HttpRequest& r) { return r.url.path().endsWith(pathEnd); });
    }
};

// A document store that records the token each call would carry, and answers at once.
class RecordingStore final : public DocumentStore {
public:
    // Keeps a reference, so the client must outlive this store.
    explicit RecordingStore(const AuthClient& auth) : m_auth(auth) {}
    QStringList tokens; // per call, as the call started
    // Set by listen; a test calls it to play the part of a listener that broke.
    std::function<void(const QString&)> failListener;

    // The token is read before done is called, and done runs before get returns. The entry
    // therefore shows what the client held when the call arrived, not what a later renewal put
    // there. The other recording calls work the same way.
    void get(const QString&, QObject*, std::function<void(Result<DocumentSnapshot>)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(DocumentSnapshot {});
    }
    void replace(const QString&, const DocumentFields&, QObject*, std::function<void(Status)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(Status());
    }
    void merge(const QString&, const DocumentFields&, QObject*, std::function<void(Status)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(Status());
    }
    void create(const QString&, const DocumentFields&, QObject*, std::function<void(Status)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(Status());
    }
    void changeArrays(const QString&, const QList<ArrayChange>&, QObject*, std::function<void(Status)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(Status());
    }
    void remove(const QString&, QObject*, std::function<void(Status)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(Status());
    }
    void query(const DocumentQuery&, QObject*, std::function<void(Result<QList<DocumentSnapshot>>)> done) override
    {
        tokens << SignedDocumentStore::tokenOf(m_auth);
        done(QList<DocumentSnapshot>());
    }
    // Keeps the failure callback alone and delivers no snapshot. No token is recorded here, so
    // listening leaves the size of tokens unchanged. A second listen would replace the callback of
    // the first.
    Handle listen(const QString&, QObject*, std::function<void(const DocumentSnapshot&)>,
        std::function<void(const QString&)> failed) override
    {
        failListener = std::move(failed);
        return 1;
    }
    void stopListening(Handle) override { }

private:
    const AuthClient& m_auth;
};

// Status 400 and above become failures whose text is built from the status: 400 gives "HTTP 400"
// with HttpFailure::Other, while 200 gives an empty text with HttpFailure::None. The body is kept
// in both cases, so the client can still read the service's own error code from it.
HttpAnswer jsonAnswer(int status, const QByteArray& body)
{
    return HttpAnswer {status, body, status < 400 ? QString() : QStringLiteral("HTTP %1").arg(status),
        status < 400 ? HttpFailure::None : HttpFailure::Other};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a matching _data
// function once per row. The web client and clock below are shared by all the tests, while the
// AuthClient objects are made afresh in each, so no sign-in carries over from one test to the
// next.
class TestAuth : public QObject {
    Q_OBJECT

    DeferredHttpClient m_http;
    SystemClock m_clock;
    QString m_emulator; // host:port

    // Without a session the client starts signed out. The endpoints are read from the environment
    // on each call, which unresolvableHost uses to point a single client elsewhere. The result
    // refers to m_http and m_clock, so it must not outlive the test object.
    std::unique_ptr<AuthClient> client(std::optional<AuthSession> session = std::nullopt)
    {
        return std::make_unique<AuthClient>(m_http, m_clock, AuthEndpoints::fromEnvironment(), std::move(session));
    }

    // A request to the emulator's own helpers; `owner` signs it as the project's administrator.
    HttpAnswer emulator(HttpMethod method, const QString& path, const QJsonObject& body = {}, bool owner = false)
    {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(QStringLiteral("http://%1%2").arg(m_emulator, path));
        request.timeoutMs = kWaitMs;
        // A GET goes out without body or content type; for other methods an empty object is still
        // sent as valid JSON.
        if (method != HttpMethod::Get) {
            request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            request.body = QJsonDocument(body).toJson();
        }
        if (owner)
            request.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer owner")));
        // When no answer comes in time, the caller gets a default HttpAnswer instead of an empty
        // optional.
        return await<HttpAnswer>([&](auto done) { m_http.send(request, nullptr, done); }).value_or(HttpAnswer {});
    }
    QString projectPath(const QString& rest) const
    {
        return QStringLiteral("/emulator/v1/projects/%1/%2").arg(QLatin1String(kEmulatorProject), rest);
    }

    // An account made through the client; its session for building other clients.
    AuthSession signUp(const QString& email)
    {
        // This client lives just for the sign-up. The session is returned by value, so the caller
        // can change it without affecting any client.
        auto maker = client();
        const auto made
            = await<Result<AuthAccount>>([&](auto done) { maker->signUp(email, kPassword, nullptr, done); });
        // QVERIFY returns without a value and so cannot be used in a function that returns one.
        // qFatal ends the whole run instead, because no caller could go on without the account.
        if (!made || !made->ok() || !maker->session())
            qFatal("signing up %s failed", qPrintable(email));
        return *maker->session();
    }

private slots:
    void initTestCase()
    {
        m_emulator = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
        QVERIFY2(!m_emulator.isEmpty(), "FIREBASE_AUTH_EMULATOR_HOST names the emulator the fixture started");
        // Accounts left by an earlier run against the same emulator would turn the plain sign-up
        // row into EMAIL_EXISTS.
        QVERIFY(emulator(HttpMethod::Delete, projectPath(QStringLiteral("accounts"))).ok());
    }

    // Each operation that needs no session, with the codes the service answers. A failure leaves the
    // client signed out; a success signs it in as the account.
    void signInOperations_data()
    {
        QTest::addColumn<QString>("operation"); // signUp, signIn, reset
        QTest::addColumn<bool>("accountExists");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-up") << "signUp" << false << "new@velmo.test" << kPassword << "";
        QTest::newRow("sign-up, e-mail taken") << "signUp" << true << "taken@velmo.test" << kPassword << "EMAIL_EXISTS";
        QTest::newRow("sign-up, weak password") << "signUp" << false << "weak@velmo.test"
                                                << "123"
                                                << "WEAK_PASSWORD";
        QTest::newRow("sign-up, malformed e-mail")
            << "signUp" << false << "not-an-email" << kPassword << "INVALID_EMAIL";
        QTest::newRow("sign-in") << "signIn" << true << "owner@velmo.test" << kPassword << "";
        QTest::newRow("sign-in, wrong password") << "signIn" << true << "wrong@velmo.test"
                                                 << "other-pass"
                                                 << "INVALID_PASSWORD";
        QTest::newRow("sign-in, unknown e-mail")
            << "signIn" << false << "nobody@velmo.test" << kPassword << "EMAIL_NOT_FOUND";
        QTest::newRow("password reset") << "reset" << true << "forgot@velmo.test"
                                        << ""
                                        << "";
        QTest::newRow("password reset, unknown e-mail") << "reset" << false << "ghost@velmo.test"
                                                        << ""
                                                        << "EMAIL_NOT_FOUND";
    }
    void signInOperations()
    {
        QFETCH(QString, operation);
        QFETCH(bool, accountExists);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // The account is made by a separate client, so the one under test starts signed out even
        // when the account exists.
        const QString uid = accountExists ? signUp(email).uid : QString();
        auto auth = client();
        // Attached before the operation starts, so the count below covers everything the operation
        // emits.
        QSignalSpy sessionChanges(auth.get(), &AuthClient::sessionChanged);

        if (operation == QLatin1String("reset")) {
            const auto sent = await<Status>([&](auto done) { auth->sendPasswordResetEmail(email, nullptr, done); });
            QVERIFY(sent);
            // An empty error text stands for success, which is why the success rows leave that
            // column empty.
            QCOMPARE(sent->error(), error);
            if (error.isEmpty()) {
                const QJsonArray codes
                    = QJsonDocument::fromJson(emulator(HttpMethod::Get, projectPath("oobCodes")).body)
                          .object()
                          .value("oobCodes")
                          .toArray();
                // The emulator lists codes for the whole project, so an entry must match in both
                // address and type to prove that this request produced it.
                QVERIFY(std::any_of(codes.begin(), codes.end(),
                    [&](const QJsonValue& c) { return c["email"] == email && c["requestType"] == "PASSWORD_RESET"; }));
            }
            // Holds for both reset rows: asking for the e-mail signs nobody in, even when it
            // succeeds.
            QVERIFY(!auth->isSignedIn());
            return;
        }
        // Two layers can be empty: the outer optional when no answer came, and the Result when the
        // service refused. The outer one is checked first, since account-> is valid only after
        // that.
        std::optional<Result<AuthAccount>> account;
        if (operation == QLatin1String("signUp"))
            account = await<Result<AuthAccount>>([&](auto done) { auth->signUp(email, password, nullptr, done); });
        else
            account = await<Result<AuthAccount>>([&](auto done) { auth->signIn(email, password, nullptr, done); });
        QVERIFY(account);
        QCOMPARE(account->error(), error);
        QCOMPARE(auth->isSignedIn(), error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(auth->currentUid().error(), "User signed out");
            // A refused attempt must not announce a session change, or listeners would react to a
            // sign-in that never happened.
            QCOMPARE(sessionChanges.count(), 0);
            return;
        }
        QCOMPARE((*account)->email, email);
        QVERIFY(!(*account)->emailVerified);
        // The sign-up row has no earlier uid to compare with; the sign-in row must get back the
        // account made above.
        if (accountExists)
            QCOMPARE((*account)->uid, uid);
        QCOMPARE(auth->currentUid().value(), (*account)->uid);
        QCOMPARE(auth->session()->email, email);
        QVERIFY(!auth->session()->idToken.isEmpty() && !auth->session()->refreshToken.isEmpty());
        // The bound of 3000 seconds sits below the one-hour life of an ID token, which leaves ten
        // minutes for slow runs and clock differences.
        QVERIFY(auth->session()->expiry > QDateTime::currentDateTimeUtc().addSecs(3000));
        QCOMPARE(sessionChanges.count(), 1);
    }

    // From sign-up to sign-out: the name, the verification and what a signed-out client answers.
    void accountLifecycle()
    {
        const QString email = QStringLiteral("lifecycle@velmo.test");
        auto auth = client();
        QVERIFY(await<Result<AuthAccount>>([&](auto done) { auth->signUp(email, kPassword, nullptr, done); })->ok());
        const QString uid = auth->currentUid().value();

        QVERIFY(await<Status>([&](auto done) { auth->updateDisplayName("Ama Mensah", nullptr, done); })->ok());
        // Asks the service for the account, so the name is checked as stored there and not as the
        // client remembers it.
        auto account = await<Result<AuthAccount>>([&](auto done) { auth->lookup(nullptr, done); });
        QVERIFY2(account->ok(), qPrintable(account->error()));
        QCOMPARE((*account)->uid, uid);
        QCOMPARE((*account)->email, email);
        QCOMPARE((*account)->displayName, std::optional<QString>("Ama Mensah"));
        QVERIFY(!(*account)->emailVerified);

        // The owner follows the link of the verification e-mail.
        QVERIFY(await<Status>([&](auto done) { auth->sendVerificationEmail(nullptr, done); })->ok());
        const QJsonArray codes = QJsonDocument::fromJson(emulator(HttpMethod::Get, projectPath("oobCodes")).body)
                                     .object()
                                     .value("oobCodes")
                                     .toArray();
        const auto sent = std::find_if(codes.begin(), codes.end(),
            [&](const QJsonValue& c) { return c["email"] == email && c["requestType"] == "VERIFY_EMAIL"; });
        QVERIFY(sent != codes.end());
        // The link is a full address, but emulator() puts the scheme and host in front itself.
        // Removing both leaves the path and the query, and the query has to stay because it
        // carries the code.
        QVERIFY(emulator(
            HttpMethod::Get, QUrl(sent->toObject().value("oobLink").toString()).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority))
                    .ok());
        // The verification happened outside the client, so only a new lookup can show it.
        account = await<Result<AuthAccount>>([&](auto done) { auth->lookup(nullptr, done); });
        QVERIFY((*account)->emailVerified);

        // Takes effect at once: the checks below follow without waiting for any signal.
        auth->signOut();
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!auth->session());
        QCOMPARE(auth->currentUid().error(), "User signed out");
        // Calls made while signed out still report through their callback, with the same text
        // currentUid gives, so callers need no separate check beforehand.
        QCOMPARE(
            await<Result<AuthAccount>>([&](auto done) { auth->lookup(nullptr, done); })->error(), "User signed out");
        QCOMPARE(
            await<Status>([&](auto done) { auth->sendVerificationEmail(nullptr, done); })->error(), "User signed out");
        QCOMPARE(await<Status>([&](auto done) { auth->refreshIdToken(nullptr, done); })->error(), "User signed out");
    }

    // A session given at start whose ID token the service rejects, or that ran out, is renewed
    // with its refresh token and the call goes through.
    void staleIdTokenIsRenewed_data()
    {
        // The two rows reach renewal by different routes. With 3600 the clock sees nothing wrong,
        // and only the service's rejection reveals the bad token. With -10 the token text is
        // genuine, but its expiry lies ten seconds in the past.
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<int>("expiresInSeconds");
        QTest::newRow("rejected by the service") << "rejected@velmo.test" << true << 3600;
        QTest::newRow("run out") << "runout@velmo.test" << false << -10;
    }
    void staleIdTokenIsRenewed()
    {
        QFETCH(QString, email);
        QFETCH(bool, rejected);
        QFETCH(int, expiresInSeconds);
        AuthSession stale = signUp(email);
        if (rejected)
            stale.idToken = QStringLiteral("rejected.id.token");
        // Set in both rows, so the expiry the client sees depends on the row and not on how long
        // the sign-up took.
        stale.expiry = QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds);
        auto auth = client(stale);
        QSignalSpy sessionChanges(auth.get(), &AuthClient::sessionChanged);
        const auto account = await<Result<AuthAccount>>([&](auto done) { auth->lookup(nullptr, done); });
        QVERIFY2(account->ok(), qPrintable(account->error()));
        QCOMPARE((*account)->email, email);
        // One change means one renewal; the lookup itself does not count as a session change.
        QCOMPARE(sessionChanges.count(), 1);
        QVERIFY(auth->session()->idToken != QLatin1String("rejected.id.token"));
        QVERIFY(auth->session()->expiry > QDateTime::currentDateTimeUtc().addSecs(3000));
        // Renewal replaces the tokens and the expiry but must keep the account's identity.
        QCOMPARE(auth->session()->uid, stale.uid);

        // The token another cloud service's call carries: renewed first when it ran out.
        auto other = client(stale);
        const auto token = await<Result<QString>>([&](auto done) { other->freshIdToken(nullptr, done); });
        QVERIFY2(token->ok(), qPrintable(token->error()));
        QCOMPARE(token->value(), other->session()->idToken);
        // (The emulator may hand out the same token text again within one second: the expiry shows
        // whether it was renewed.)
        QCOMPARE(other->session()->expiry != stale.expiry, !rejected);
    }

    // A refresh the service refuses for good: the calls that need the cloud fail with its code, the
    // program hears once that the sign-in has ended, and a new sign-in works again.
    void refusedRefreshEndsTheSignIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown refresh token") << "unknowntoken@velmo.test" << false << "INVALID_REFRESH_TOKEN";
        QTest::newRow("account disabled") << "disabled@velmo.test" << true << "USER_DISABLED";
    }
    void refusedRefreshEndsTheSignIn()
    {
        QFETCH(QString, email);
        QFETCH(bool, disable);
        QFETCH(QString, code);
        AuthSession session = signUp(email);
        // Makes the first call fail at the service although the expiry is still ahead, which
        // forces the client to try its refresh token.
        session.idToken = QStringLiteral("rejected.id.token");
        // The two rows break the renewal at different ends: either the account is disabled while
        // its refresh token stays genuine, or the account stays usable and the token is unknown.
        if (disable)
            QVERIFY(emulator(HttpMethod::Post,
                QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/accounts:update")
                    .arg(QLatin1String(kEmulatorProject)),
                {{"localId", session.uid}, {"disableUser", true}}, true)
                        .ok());
        else
            session.refreshToken = QStringLiteral("unknown-refresh-token");
        auto auth = client(session);
        QSignalSpy ended(auth.get(), &AuthClient::signInEnded);

        // The lookup's own rejection leads to the refresh, and the caller gets the code of the
        // refused refresh, not that of the rejected ID token.
        QCOMPARE(await<Result<AuthAccount>>([&](auto done) { auth->lookup(nullptr, done); })->error(), code);
        QCOMPARE(ended.count(), 1);
        // The outer first() picks the first emission, the inner one its first argument, which is
        // the code.
        QCOMPARE(ended.first().first().toString(), code);
        QCOMPARE(await<Status>([&](auto done) { auth->updateDisplayName("Kofi", nullptr, done); })->error(), code);
        QCOMPARE(await<Status>([&](auto done) { auth->refreshIdToken(nullptr, done); })->error(), code);
        QCOMPARE(await<Result<QString>>([&](auto done) { auth->freshIdToken(nullptr, done); })->error(), code);
        // Three more calls have failed since the first check, and none of them may announce the
        // end again.
        QCOMPARE(ended.count(), 1);
        // The desk goes on working with the account until the owner logs out.
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->currentUid().value(), session.uid);

        // The first account still exists on the emulator, so signing up with its address again
        // would answer EMAIL_EXISTS.
        const QString other = QStringLiteral("again-") + email;
        QVERIFY(await<Result<AuthAccount>>([&](auto done) { auth->signUp(other, kPassword, nullptr, done); })->ok());
        // Shows that the remembered refusal was cleared: a client still holding it would answer
        // this lookup with the old code.
        const auto account = await<Result<AuthAccount>>([&](auto done) { auth->lookup(nullptr, done); });
        QVERIFY2(account->ok(), qPrintable(account->error()));
        QCOMPARE((*account)->email, other);
    }

    // Document calls carry a token the service takes: one that ran out is renewed before the call,
    // a listener that fails has it renewed for the store's reopening, and signed out no call leaves.
    void documentCallsCarryAFreshToken()
    {
        AuthSession stale = signUp(QStringLiteral("documents@velmo.test"));
        stale.expiry = QDateTime::currentDateTimeUtc().addSecs(-10);
        auto auth = client(stale);
        auto recording = std::make_unique<RecordingStore>(*auth);
        // Taken before the move below, so the test can still look into the recorder once the
        // signed store owns it.
        RecordingStore& inner = *recording;
        // Declared after the client it refers to, so it is destroyed first.
        SignedDocumentStore store(*auth, std::move(recording));

        QVERIFY(await<Status>([&](auto done) { store.merge(QStringLiteral("hub/owner"), {}, nullptr, done); })->ok());
        QCOMPARE(inner.tokens.size(), 1);
        QVERIFY(auth->session()->expiry > QDateTime::currentDateTimeUtc().addSecs(3000));
        // The recorder noted its token when the call reached it. Equality with the renewed token
        // proves that the renewal came before the call and not after it.
        QCOMPARE(inner.tokens.first(), auth->session()->idToken);

        // The token is fresh at this point and no event loop runs before failListener is used, so
        // the signed store has to pass the listener on immediately. The caller's callbacks are
        // empty, so the function captured by the recorder must be the signed store's own.
        store.listen(QStringLiteral("hub/owner"), nullptr, {}, {});
        // Puts the run-out session back, so that the expiry check below can pass only through a
        // new renewal.
        auth->resume(stale);
        // Created after resume, so a signal from resume itself cannot be mistaken for the renewal.
        QSignalSpy renewed(auth.get(), &AuthClient::sessionChanged);
        inner.failListener(QStringLiteral("UNAVAILABLE: Socket closed"));
        QVERIFY(renewed.wait(kWaitMs));
        QVERIFY(auth->session()->expiry > QDateTime::currentDateTimeUtc().addSecs(3000));

        auth->signOut();
        QCOMPARE(await<Result<DocumentSnapshot>>([&](auto done) { store.get(QStringLiteral("hub/owner"), nullptr, done); })
                     ->error(),
            QStringLiteral("User signed out"));
        // Still the single entry from the merge: the refused get never reached the inner store.
        QCOMPARE(inner.tokens.size(), 1);
    }

    // No network: the failure names the host that could not be resolved.
    void unresolvableHost()
    {
        // The client reads its endpoints when it is built, so the variable has to be wrong only
        // for that moment. It is restored before the first check, since a failing check returns
        // early and would leave later tests with the wrong host. Names under .invalid are reserved
        // and do not resolve.
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", "no-such-host.invalid:9099");
        auto auth = client();
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", m_emulator.toLatin1());
        // The expected text has the host alone, without the port given above.
        const QString expected = QStringLiteral("Failed host lookup: 'no-such-host.invalid'");
        QCOMPARE(await<Result<AuthAccount>>([&](auto done) {
            auth->signIn("any@velmo.test", kPassword, nullptr, done);
        })->error(),
            expected);
        QCOMPARE(
            await<Status>([&](auto done) { auth->sendPasswordResetEmail("any@velmo.test", nullptr, done); })->error(),
            expected);
    }

    // A token the service keeps rejecting after a renewal is given up after one retry, and calls that
    // meet a rejection together share one renewal. Every request has a transfer timeout.
    void rejectedTokenIsRenewedOnceForAll()
    {
        // Declared before the client that refers to it, so it outlives that client.
        ScriptedHttp http;
        // Renewals succeed and every other request is rejected, even with the new token. A client
        // that retried without limit would never finish.
        http.answer = [](const HttpRequest& request) {
            if (request.url.path().endsWith(QLatin1String("/token")))
                return jsonAnswer(200, R"({"id_token":"renewed","refresh_token":"r2","expires_in":"3600"})");
            return jsonAnswer(400, R"({"error":{"code":400,"message":"INVALID_ID_TOKEN"}})");
        };
        // The expiry is an hour ahead, so both calls go out with "old" and learn of the problem
        // from the service.
        AuthClient auth(http, m_clock, AuthEndpoints::production("key"),
            AuthSession {"uid-1", "old", "r1", QDateTime::currentDateTimeUtc().addSecs(3600), "a@velmo.test"});
        std::optional<Result<AuthAccount>> first;
        std::optional<Status> second;
        // Both calls start before the event loop runs, so each is already on its way with the old
        // token when the first rejection arrives.
        auth.lookup(nullptr, [&](Result<AuthAccount> r) { first.emplace(std::move(r)); });
        auth.sendVerificationEmail(nullptr, [&](Status s) { second = s; });
        // Runs the event loop until both callbacks have fired; the scripted answers cannot arrive
        // without it.
        QTRY_VERIFY(first && second);
        QCOMPARE(first->error(), "INVALID_ID_TOKEN");
        QCOMPARE(second->error(), "INVALID_ID_TOKEN");
        // Each call goes out once with "old" and once with "renewed", then gives up: two lookups,
        // two e-mail requests and one shared renewal. Separate renewals would make the last count
        // 2.
        QCOMPARE(http.count("accounts:lookup"), 2);
        QCOMPARE(http.count("accounts:sendOobCode"), 2);
        QCOMPARE(http.count("/token"), 1);
        // The renewed tokens are kept even though both calls failed in the end.
        QCOMPARE(auth.session()->idToken, "renewed");
        QCOMPARE(auth.session()->refreshToken, "r2");
        for (const HttpRequest& r : std::as_const(http.requests))
            QVERIFY(r.timeoutMs > 0);
    }

    // The real service's addresses (the emulator serves the same paths).
    void productionAddresses()
    {
        // Only builds addresses and sends nothing, so a made-up key will do. It must appear as the
        // query of both services, which live on different hosts.
        const AuthEndpoints production = AuthEndpoints::production("KEY");
        QCOMPARE(production.accounts("signInWithPassword").toString(),
            "https://identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=KEY");
        QCOMPARE(production.token().toString(), "https://securetoken.googleapis.com/v1/token?key=KEY");
    }
};

// Creates a QCoreApplication, whose event loop the timers and network need, without requiring a
// display. The moc file is included because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
