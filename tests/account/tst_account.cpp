#include "account/AccountOperations.h"
#include "account/AccountPage.h"
#include "account/AuthForm.h"
#include "account/AuthScreen.h"
#include "account/StartingPage.h"
#include "account/VerificationPage.h"
#include "cloud/AuthClient.h"
#include "cloud/DeferredDocumentStore.h"
#include "cloud/DocumentStore.h"
#include "cloud/TokenRecord.h"
#include "cloud/TokenStore.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "net/DeferredHttpClient.h"
#include "net/HttpConnectivityCheck.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "startup/Entry.h"
#include "support/AppHarness.h"
#include "support/Await.h"
#include "support/FakeConnectivityCheck.h"
#include "support/GuiHelpers.h"
#include "support/LateVault.h"
#include "support/OfflineDocumentStore.h"
#include "support/RecordingNotifier.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velmo;
using test::await;

namespace {

const QString kPassword = QStringLiteral("secret-pass-1");

QString uniqueEmail(const char* what)
{
    return QStringLiteral("%1-%2@example.com").arg(QLatin1String(what)).arg(QDateTime::currentMSecsSinceEpoch());
}

// The program with the real sign-in over a keyring in memory that outlives restarts (it answers at
// once unless the test holds it), and a recorder in place of the program's end.
struct Desk {
    QMap<QString, QByteArray> keyring;
    test::LateVault* vault = nullptr; // the current run's
    QList<int> endings;
    test::TestContext tc {test::at(2026, 12, 16, 14, 3, 7), [this](Assembly::Options& options) {
                              options.account.reset();
                              options.documents.reset(); // the program's own: signed, on the emulator
                              auto late = std::make_unique<test::LateVault>(&keyring);
                              vault = late.get();
                              options.vault = std::move(late);
                          }};
    std::unique_ptr<test::AppHarness> harness;

    Desk() { open(); }
    // Reads the kept sign-in, then shows the window.
    void open()
    {
        harness.reset();
        tc.ctx().setProgramEnd([this](int code) { endings << code; });
        tc.ctx().resumeSignIn();
        if (!QTest::qWaitFor([this] { return tc.ctx().signInResumed(); }, 5000))
            qFatal("The kept sign-in was never read");
        harness = std::make_unique<test::AppHarness>(tc);
    }
    void restart()
    {
        harness.reset();
        tc.restart();
        open();
    }
    AppContext& ctx() { return tc.ctx(); }
    QStringList routes() { return harness->navigator().routeNames(); }
    QWidget* page() { return harness->navigator().currentPage(); }
    template <class T> T* find(const QString& name) { return test::find<T>(page(), name); }
    void type(const QString& field, const QString& text)
    {
        auto* edit = find<QLineEdit>(field);
        edit->clear();
        test::typeText(edit, text);
    }
    QString error(const QString& field) { return find<QLabel>(field + QStringLiteral("Error"))->text(); }
    Result<DocumentSnapshot> document(const QString& path)
    {
        return *await<Result<DocumentSnapshot>>([&](auto done) { ctx().documents().get(path, nullptr, done); });
    }
};

// An account made straight through the service, as a sign-up that stopped right after it leaves it:
// no hub document, no directory entry.
AuthSession makeAccount(const QString& email)
{
    DeferredHttpClient http;
    ManualClock clock(test::at(2026, 12, 16));
    AuthClient maker(http, clock, AuthEndpoints::fromEnvironment());
    const auto made = await<Result<AuthAccount>>([&](auto done) { maker.signUp(email, kPassword, nullptr, done); });
    if (!made->ok())
        qFatal("No account for %s: %s", qPrintable(email), qPrintable(made->error()));
    return *maker.session();
}

// Reads a document of the emulator, outside any desk.
DocumentFields cloudDocument(const QString& path)
{
    DeferredDocumentStore store(DocumentStoreOptions {});
    const auto got = *await<Result<DocumentSnapshot>>([&](auto done) { store.get(path, nullptr, done); });
    return got ? got->fields : DocumentFields {};
}

// Writes a document of the emulator, outside any desk.
Status cloudWrite(const QString& path, const DocumentFields& fields)
{
    DeferredDocumentStore store(DocumentStoreOptions {});
    return *await<Status>([&](auto done) { store.replace(path, fields, nullptr, done); });
}

// The hub document's name and whether the hub directory lists the hub, as the cloud holds them.
bool hubIsComplete(const QString& uid, const QString& name)
{
    if (cloudDocument(QStringLiteral("hub/") + uid).value("hubName").toString() != name)
        return false;
    for (const DocumentValue& entry : cloudDocument(QStringLiteral("global/hub")).value("hubs").toArray())
        if (entry.value("uid").toString() == uid)
            return entry.value("name").toString() == name;
    return false;
}

// The program as it starts (its entry, the first page after the window shows) over `folders`, with
// the sign-in `kept` in a keyring the test may hold.
struct Started {
    QMap<QString, QByteArray> keyring;
    test::LateVault* vault = nullptr;
    QMainWindow window;
    std::unique_ptr<Assembly> app;

    Started(const test::TestContext& folders, const AuthSession& kept, bool holdKeyring,
        std::function<void(Assembly::Options&)> setup = {})
    {
        keyring.insert(QString(TokenStore::kEntry), encodeTokenRecord(kept));
        Assembly::Options options;
        options.paths = folders.paths();
        options.seedInBackground = false;
        options.notifier = std::make_unique<test::RecordingNotifier>();
        options.connectivity = std::make_unique<test::FakeConnectivityCheck>();
        auto late = std::make_unique<test::LateVault>(&keyring);
        vault = late.get();
        vault->holdReads = holdKeyring;
        options.vault = std::move(late);
        if (setup)
            setup(options);
        app = runEntry(window, std::move(options));
        if (!app)
            qFatal("The program did not start");
        window.resize(1280, 800);
        window.show();
    }
    AppContext& ctx() { return app->ctx(); }
    QStringList routes() { return ctx().navigator()->routeNames(); }
};

// The Authentication emulator's own helpers: the e-mails it would have sent.
QJsonArray sentEmails(const QString& email, const QString& kind)
{
    DeferredHttpClient http;
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://%1/emulator/v1/projects/demo-velmo/oobCodes")
                           .arg(qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST")));
    request.timeoutMs = test::kAwaitMs;
    const HttpAnswer answer = *await<HttpAnswer>([&](auto done) { http.send(request, nullptr, done); });
    QJsonArray found;
    for (const QJsonValue code : QJsonDocument::fromJson(answer.body).object().value("oobCodes").toArray())
        if (code["email"] == email && code["requestType"] == kind)
            found.append(code);
    return found;
}

// Follows a link of an e-mail the emulator would have sent, as the owner's browser does.
bool follow(const QString& link)
{
    DeferredHttpClient http;
    HttpRequest request;
    request.url = QUrl(link);
    request.timeoutMs = test::kAwaitMs;
    return await<HttpAnswer>([&](auto done) { http.send(request, nullptr, done); })->ok();
}

// The program's side of the log-out test, run as a process of its own: a new owner signs up, opens
// the account page and logs out; the program's event loop then ends with the log-out's code, which
// becomes the process's exit code. Codes other than the log-out's say what went wrong.
int logOutChild()
{
    Desk desk;
    AppContext& ctx = desk.ctx();
    ctx.setProgramEnd({}); // the program's own end
    const auto created = await<Result<AuthAccount>>(
        [&](auto done) { ctx.auth().signUp(uniqueEmail("leaving"), kPassword, nullptr, done); });
    if (!created->ok())
        return 10;
    ctx.setOnline(true);
    desk.harness->navigator().setBottom(QString(route::account));
    auto* logOut = desk.find<QPushButton>(QStringLiteral("logOut"));
    if (!logOut || !logOut->isEnabled())
        return 11;
    QElapsedTimer timer;
    timer.start();
    logOut->click();
    QTimer::singleShot(20000, [] { QCoreApplication::exit(12); });
    const int code = QCoreApplication::exec();
    if (timer.elapsed() < AccountOperations::kEndDelayMs - 50)
        return 13;
    return code;
}

} // namespace

class TestAccount : public QObject {
    Q_OBJECT
private slots:
    // What a refused sign-in or sign-up shows: the field texts, the emptied fields, or a toast.
    void failureViews_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<bool>("clearEmail");
        QTest::addColumn<bool>("clearPassword");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("silent");
        QTest::newRow("in: bad address") << false << "INVALID_EMAIL"
                                         << "Invalid Email Format"
                                         << "" << true << false << "" << false;
        QTest::newRow("in: no address") << false << "MISSING_EMAIL"
                                        << "Email not provided"
                                        << "" << false << false << "" << false;
        QTest::newRow("in: unknown address") << false << "EMAIL_NOT_FOUND"
                                             << "Invalid Email"
                                             << "" << false << false << "" << false;
        QTest::newRow("in: weak password") << false << "WEAK_PASSWORD"
                                           << ""
                                           << "Weak Password" << false << true << "" << false;
        QTest::newRow("in: no password") << false << "MISSING_PASSWORD"
                                         << ""
                                         << "Missing Password" << false << false << "" << false;
        QTest::newRow("in: wrong address or password") << false << "INVALID_LOGIN_CREDENTIALS"
                                                       << ""
                                                       << "Invalid Email or Password" << false << false << "" << false;
        QTest::newRow("in: other") << false << "USER_DISABLED"
                                   << ""
                                   << "" << false << false << "USER_DISABLED" << false;
        QTest::newRow("in: no network") << false << "Failed host lookup: 'auth.example'"
                                        << ""
                                        << "" << false << false << "Failed host lookup: 'auth.example'" << false;
        QTest::newRow("up: bad address") << true << "INVALID_EMAIL"
                                         << "Invalid Email"
                                         << "" << true << false << "" << false;
        QTest::newRow("up: taken") << true << "EMAIL_EXISTS"
                                   << "Email already taken"
                                   << "" << false << false << "" << false;
        QTest::newRow("up: weak password") << true << "WEAK_PASSWORD"
                                           << ""
                                           << "Weak Password" << false << true << "" << false;
        QTest::newRow("up: no network") << true << "Failed host lookup: 'auth.example'"
                                        << ""
                                        << "" << false << false << "" << true;
        QTest::newRow("up: another host") << true << "Failed host lookup: 'elsewhere.example'"
                                          << ""
                                          << "" << false << false << "Failed host lookup: 'elsewhere.example'" << false;
    }
    void failureViews()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, failure);
        AuthFailureView expected;
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(bool, clearEmail);
        QFETCH(bool, clearPassword);
        QFETCH(QString, toast);
        QFETCH(bool, silent);
        expected = {emailError, passwordError, clearEmail, clearPassword, toast, silent, {}};
        const AuthFailureView view
            = signUp ? signUpFailureView(failure, QStringLiteral("auth.example")) : signInFailureView(failure);
        QCOMPARE(view, expected);
    }

    // Nobody signed in: the sign-up page, nothing else reachable; its switch to sign-in is at once;
    // "Sign Up" waits for the terms; refusals show under the fields.
    void theAuthenticationScreen()
    {
        Desk desk;
        QCOMPARE(desk.routes(), QStringList {QString(route::auth)});
        auto* screen = qobject_cast<AuthScreen*>(desk.page());
        QVERIFY(screen);
        QCOMPARE(screen->currentPage(), AuthScreen::kSignUp);
        auto* signUp = desk.find<QPushButton>(QStringLiteral("signUp"));
        QVERIFY(!signUp->isEnabled());
        desk.find<QCheckBox>(QStringLiteral("acceptTerms"))->setChecked(true);
        QVERIFY(signUp->isEnabled());
        QCOMPARE(desk.find<QLineEdit>(QStringLiteral("signUpPassword"))->echoMode(), QLineEdit::Password);
        desk.find<QAbstractButton>(QStringLiteral("signUpPasswordEye"))->click();
        QCOMPARE(desk.find<QLineEdit>(QStringLiteral("signUpPassword"))->echoMode(), QLineEdit::Normal);

        // A refused sign-up: the address is emptied and the reason shows under it.
        desk.type(QStringLiteral("hubName"), QStringLiteral("Ama's Lounge"));
        desk.type(QStringLiteral("signUpEmail"), QStringLiteral("not-an-address"));
        desk.type(QStringLiteral("signUpPassword"), kPassword);
        test::click(signUp);
        QVERIFY(!signUp->isEnabled());
        QTRY_COMPARE(desk.error(QStringLiteral("signUpEmail")), QStringLiteral("Invalid Email"));
        QVERIFY(desk.find<QLineEdit>(QStringLiteral("signUpEmail"))->text().isEmpty());
        QVERIFY(signUp->isEnabled());

        test::click(desk.find<QPushButton>(QStringLiteral("login")));
        QCOMPARE(screen->currentPage(), AuthScreen::kSignIn);

        // "Forgot Password?" without an address asks for one and sends nothing.
        test::click(desk.find<QPushButton>(QStringLiteral("forgotPassword")));
        QCOMPARE(desk.error(QStringLiteral("signInEmail")), QStringLiteral("Enter Email to reset password"));
        QVERIFY(desk.find<QPushButton>(QStringLiteral("logIn"))->isEnabled());

        // The same refusal reads differently on the sign-in page; Enter in the password field submits.
        desk.type(QStringLiteral("signInEmail"), QStringLiteral("not-an-address"));
        desk.type(QStringLiteral("signInPassword"), kPassword);
        QTest::keyClick(desk.find<QLineEdit>(QStringLiteral("signInPassword")), Qt::Key_Return);
        QTRY_COMPARE(desk.error(QStringLiteral("signInEmail")), QStringLiteral("Invalid Email Format"));
        QVERIFY(desk.find<QLineEdit>(QStringLiteral("signInEmail"))->text().isEmpty());

        // An address nobody signed up with.
        desk.type(QStringLiteral("signInEmail"), uniqueEmail("nobody"));
        test::click(desk.find<QPushButton>(QStringLiteral("logIn")));
        QTRY_VERIFY(!desk.error(QStringLiteral("signInEmail")).isEmpty()
            || !desk.error(QStringLiteral("signInPassword")).isEmpty());
        QCOMPARE(desk.routes(), QStringList {QString(route::auth)});
    }

    // A whole sign-up: the account, its name, the hub's documents and directory entry; the
    // verification page until the owner follows the e-mail's link; a restart stays signed in.
    void signUpVerifyAndComeBack()
    {
        Desk desk;
        const QString email = uniqueEmail("owner");
        desk.type(QStringLiteral("fullName"), QStringLiteral("  Ama Mensah "));
        desk.type(QStringLiteral("signUpEmail"), email);
        desk.type(QStringLiteral("hubName"), QStringLiteral(" Ama's Lounge "));
        desk.type(QStringLiteral("phoneNumber"), QStringLiteral("0241234567"));
        desk.type(QStringLiteral("signUpPassword"), kPassword);
        desk.find<QCheckBox>(QStringLiteral("acceptTerms"))->setChecked(true);
        test::click(desk.find<QPushButton>(QStringLiteral("signUp")));
        QVERIFY(!desk.find<QPushButton>(QStringLiteral("signUp"))->isEnabled());

        // The new account is not verified: the home screen gives way to the verification page.
        QTRY_COMPARE_WITH_TIMEOUT(desk.routes(), QStringList {QString(route::verify)}, test::kAwaitMs);
        AppContext& ctx = desk.ctx();
        QCOMPARE(ctx.prefs().get(pref::name, QString()), QStringLiteral("Ama Mensah"));
        QCOMPARE(ctx.prefs().get(pref::hubName, QString()), QStringLiteral("Ama's Lounge"));
        QVERIFY(desk.keyring.contains(QString(TokenStore::kEntry)));
        const QString uid = ctx.auth().currentUid().value();

        const auto owner = desk.document(QStringLiteral("adminUser/") + uid);
        QVERIFY2(owner.ok() && owner->exists, qPrintable(owner.ok() ? QString() : owner.error()));
        QCOMPARE(owner->fields.value("id").toString(), uid);
        QCOMPARE(owner->fields.value("name").toString(), QStringLiteral("Ama Mensah"));
        QCOMPARE(owner->fields.value("hubName").toString(), QStringLiteral("Ama's Lounge"));
        QVERIFY(owner->fields.value("photoUrl").isNull());
        QCOMPARE(owner->fields.value("phoneNumber").toString(), QStringLiteral("0241234567"));
        QCOMPARE(owner->fields.value("email").toString(), email);
        QVERIFY(owner->fields.value("createdDate").isTimestamp());
        QCOMPARE(owner->fields.value("tester").toBool(true), false);
        const auto hub = desk.document(QStringLiteral("hub/") + uid);
        QCOMPARE(hub->fields.value("hubName").toString(), QStringLiteral("Ama's Lounge"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto directory = desk.document(QStringLiteral("global/hub"));
                const DocumentArray hubs = directory->fields.value("hubs").toArray();
                return !hubs.isEmpty() && hubs.first().value("uid").toString() == uid
                    && hubs.first().value("name").toString() == QStringLiteral("Ama's Lounge");
            }(),
            test::kAwaitMs);

        // The first press sends the e-mail; a second one, still unverified, sends another.
        auto* button = desk.find<QPushButton>(QStringLiteral("verifyButton"));
        QCOMPARE(button->text(), QStringLiteral("Send Verification Code"));
        QCOMPARE(desk.find<QLabel>(QStringLiteral("verifyLine"))->text(),
            QStringLiteral("Ama Mensah, Verify your email before you can proceed."));
        test::click(button);
        QVERIFY(test::waitForToast(QStringLiteral("info"), QStringLiteral("Verification sent"), test::kAwaitMs));
        QCOMPARE(button->text(), QStringLiteral("Check Verification"));
        test::dismissToasts();
        test::click(button);
        QVERIFY(test::waitForToast(QStringLiteral("info"), QStringLiteral("Verification sent"), test::kAwaitMs));
        const QJsonArray sent = sentEmails(email, QStringLiteral("VERIFY_EMAIL"));
        QCOMPARE(sent.size(), 2);

        QVERIFY(follow(sent.last()["oobLink"].toString()));
        QTRY_VERIFY(button->isEnabled());
        test::click(button);
        QTRY_COMPARE_WITH_TIMEOUT(desk.routes(), QStringList {QString(route::home)}, test::kAwaitMs);

        // The next start finds the kept sign-in and goes straight to the desk.
        desk.restart();
        QCOMPARE(desk.routes(), QStringList {QString(route::home)});
        QCOMPARE(desk.ctx().auth().currentUid().value(), uid);
        QTest::qWait(300);
        QCOMPARE(desk.routes(), QStringList {QString(route::home)});
    }

    // Sign in, then log out from the account page: only while online; it forgets the owner's name
    // and the online customers, marks the desk local and ends the program a second later.
    void logInAndLogOut()
    {
        const QString email = uniqueEmail("returning");
        {
            DeferredHttpClient http;
            ManualClock clock(test::at(2026, 12, 16));
            AuthClient maker(http, clock, AuthEndpoints::fromEnvironment());
            QVERIFY(
                await<Result<AuthAccount>>([&](auto done) { maker.signUp(email, kPassword, nullptr, done); })->ok());
        }
        Desk desk;
        desk.ctx().prefs().set(pref::name, QStringLiteral("stale name"));
        test::click(desk.find<QPushButton>(QStringLiteral("login")));
        desk.type(QStringLiteral("signInEmail"), QStringLiteral(" ") + email);
        desk.type(QStringLiteral("signInPassword"), kPassword);
        test::click(desk.find<QPushButton>(QStringLiteral("logIn")));
        // An unverified account: the verification page, which greets with the address (no name).
        QTRY_COMPARE_WITH_TIMEOUT(desk.routes(), QStringList {QString(route::verify)}, test::kAwaitMs);
        QVERIFY(!desk.ctx().prefs().get(pref::name).has_value());
        QVERIFY(desk.find<QLabel>(QStringLiteral("verifyLine"))->text().startsWith(email + QStringLiteral(",")));

        AppContext& ctx = desk.ctx();
        ctx.prefs().set(pref::name, QStringLiteral("Kofi"));
        ctx.prefs().set(pref::localUser, false);
        OnlineUserCompanion customer;
        customer.uid = QStringLiteral("customer-1");
        customer.name = QStringLiteral("Esi");
        customer.email = QStringLiteral("esi@example.com");
        customer.photoUrl = QString();
        customer.addedDate = ctx.clock().now();
        customer.playTime = 0;
        customer.point = 0;
        customer.owning = QStringLiteral("0");
        const auto inserted = ctx.db().insert(customer);
        QVERIFY2(inserted.ok(), qPrintable(inserted.ok() ? QString() : inserted.error()));
        ctx.setOnline(false);
        desk.harness->navigator().push(QString(route::account));
        QTRY_VERIFY(qobject_cast<AccountPage*>(desk.page()));
        QCOMPARE(desk.find<QLabel>(QStringLiteral("greeting"))->text(), QStringLiteral("Hello, Kofi"));
        auto* logOut = desk.find<QPushButton>(QStringLiteral("logOut"));
        QCOMPARE(logOut->text(), QStringLiteral("Unable to Log Out\nConnect To Internet"));
        QVERIFY(!logOut->isEnabled());

        ctx.setOnline(true);
        QCOMPARE(logOut->text(), QStringLiteral("Log Out"));
        QVERIFY(logOut->isEnabled());
        QElapsedTimer timer;
        timer.start();
        test::click(logOut);
        QVERIFY(!logOut->isEnabled());
        QVERIFY(!ctx.auth().isSignedIn());
        QVERIFY(!ctx.prefs().get(pref::name).has_value());
        QCOMPARE(ctx.prefs().get(pref::localUser, false), true);
        QVERIFY(ctx.db().get<OnlineUserData>()->isEmpty());
        QVERIFY(desk.endings.isEmpty());
        QTRY_COMPARE(desk.endings, QList<int> {0});
        QVERIFY(timer.elapsed() >= AccountOperations::kEndDelayMs - 50);
        QTRY_VERIFY(ctx.tokens().isIdle());
        QVERIFY(!desk.keyring.contains(QString(TokenStore::kEntry)));
    }

    // A hub name of blanks would key every hub document by nothing: refused before any account is
    // made, under its field.
    void anEmptyHubNameIsRefused()
    {
        Desk desk;
        const QString email = uniqueEmail("nameless");
        desk.type(QStringLiteral("fullName"), QStringLiteral("Ama Mensah"));
        desk.type(QStringLiteral("signUpEmail"), email);
        desk.type(QStringLiteral("hubName"), QStringLiteral("   "));
        desk.type(QStringLiteral("signUpPassword"), kPassword);
        desk.find<QCheckBox>(QStringLiteral("acceptTerms"))->setChecked(true);
        auto* signUp = desk.find<QPushButton>(QStringLiteral("signUp"));
        test::click(signUp);
        QTRY_COMPARE(desk.error(QStringLiteral("hubName")), QStringLiteral("Hub Name not provided"));
        QTRY_VERIFY(signUp->isEnabled());
        QVERIFY(!desk.ctx().auth().isSignedIn());
        QCOMPARE(desk.routes(), QStringList {QString(route::auth)});
        // No account was made: the address is still free.
        makeAccount(email);

        // A name makes it through, and the error goes.
        desk.type(QStringLiteral("signUpEmail"), uniqueEmail("named"));
        desk.type(QStringLiteral("hubName"), QStringLiteral("Ama's Lounge"));
        test::click(signUp);
        QTRY_COMPARE_WITH_TIMEOUT(desk.routes(), QStringList {QString(route::verify)}, test::kAwaitMs);
    }

    // A sign-up that stopped after the account was made left the hub without a name (its listener
    // deaf) and out of the directory: signing in completes both, under the name the owner document
    // kept, and the desk hears its hub.
    void aHalfDoneSignUpIsCompletedAtSignIn()
    {
        const QString email = uniqueEmail("halfway");
        const AuthSession account = makeAccount(email);
        QVERIFY(cloudWrite(QStringLiteral("adminUser/") + account.uid,
            {{"id", account.uid}, {"hubName", QStringLiteral("Ama's Lounge")}})
                    .ok());
        Desk desk;
        test::click(desk.find<QPushButton>(QStringLiteral("login")));
        desk.type(QStringLiteral("signInEmail"), email);
        desk.type(QStringLiteral("signInPassword"), kPassword);
        test::click(desk.find<QPushButton>(QStringLiteral("logIn")));
        QTRY_COMPARE_WITH_TIMEOUT(desk.routes(), QStringList {QString(route::verify)}, test::kAwaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(hubIsComplete(account.uid, QStringLiteral("Ama's Lounge")), test::kAwaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            desk.ctx().prefs().get(pref::hubName, QString()), QStringLiteral("Ama's Lounge"), test::kAwaitMs);
    }

    // The same at start with the sign-in kept: a hub document without a name (bookings already in
    // it) gets the name the sign-up kept in the preferences, and the desk hears its bookings.
    void aHalfDoneSignUpIsCompletedAtStart()
    {
        const AuthSession account = makeAccount(uniqueEmail("restarted"));
        test::TestContext folders;
        folders.ctx().prefs().set(pref::hubName, QStringLiteral("Kofi's Den"));
        folders.ctx().prefs().flush();
        const DocumentFields booking {{"name", QStringLiteral("Esi")}, {"console", QStringLiteral("PS 5")}};
        QVERIFY(cloudWrite(QStringLiteral("hub/") + account.uid, {{"bookedConsole", DocumentArray {booking}}}).ok());
        Started started(folders, account, false);
        QTRY_VERIFY_WITH_TIMEOUT(hubIsComplete(account.uid, QStringLiteral("Kofi's Den")), test::kAwaitMs);
        QCOMPARE(cloudDocument(QStringLiteral("hub/") + account.uid).value("bookedConsole").toArray(),
            DocumentArray {booking});
        QTRY_COMPARE_WITH_TIMEOUT(started.ctx().bookings().size(), 1, test::kAwaitMs);
    }

    // A keyring that takes long to answer (it asks for its password) keeps the start waiting, on a
    // page that says so, and its answer, however late, opens the desk.
    void aSlowKeyringIsWaitedFor()
    {
        test::TestContext folders;
        const AuthSession kept {QStringLiteral("owner-slow"), QStringLiteral("id-token"),
            QStringLiteral("refresh-token"), QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC),
            QStringLiteral("slow@example.com")};
        Started started(folders, kept, true, [](Assembly::Options& options) {
            options.documents = std::make_unique<test::OfflineDocumentStore>();
            // Nothing answers there: the desk's look-up of the account fails and changes nothing.
            options.authEndpoints = AuthEndpoints::emulator(QStringLiteral("127.0.0.1:9"), QStringLiteral("key"));
        });
        QTRY_COMPARE(started.vault->held(), 1);
        QCOMPARE(started.routes(), QStringList {QString(route::starting)});
        auto* state = test::find<QLabel>(&started.window, QStringLiteral("keyringState"));
        QVERIFY(state && state->isVisible());
        QCOMPARE(state->text(), QStringLiteral("Opening the keyring..."));
        auto* hint = test::find<QLabel>(&started.window, QStringLiteral("keyringHint"));
        QVERIFY(hint && !hint->isVisible());

        // Past the keyring's time limit the wait goes on, and the page says why.
        QTRY_VERIFY_WITH_TIMEOUT(hint->isVisible() || started.routes() != QStringList {QString(route::starting)},
            TokenStore::kTimeoutMs * 4);
        QCOMPARE(started.routes(), QStringList {QString(route::starting)});
        QVERIFY(!started.ctx().signInResumed());

        started.vault->release();
        QTRY_COMPARE(started.routes(), QStringList {QString(route::home)});
        QCOMPARE(started.ctx().auth().currentUid().value(), kept.uid);
        QVERIFY(!started.ctx().tokens().keptInMemoryOnly());
    }

    // Log-out ends the program only once the keyring let go of the sign-in: a slow removal is waited
    // for; a refused one is told, and the desk stays signed out on the authentication screen.
    void logOutWaitsForTheKeyring_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("removal takes long") << false;
        QTest::newRow("removal refused") << true;
    }
    void logOutWaitsForTheKeyring()
    {
        QFETCH(bool, refused);
        Desk desk;
        AppContext& ctx = desk.ctx();
        QVERIFY(await<Result<AuthAccount>>([&](auto done) {
            ctx.auth().signUp(uniqueEmail("leaving-slowly"), kPassword, nullptr, done);
        })->ok());
        QTRY_VERIFY(ctx.tokens().isIdle());
        QVERIFY(desk.keyring.contains(QString(TokenStore::kEntry)));
        ctx.setOnline(true);
        desk.harness->navigator().setBottom(QString(route::account));
        if (refused)
            desk.vault->failRemovals = QStringLiteral("the keyring is locked");
        else
            desk.vault->holdRemovals = true;
        test::click(desk.find<QPushButton>(QStringLiteral("logOut")));
        QVERIFY(!ctx.auth().isSignedIn());
        if (refused) {
            QVERIFY(test::waitForToast(QStringLiteral("error"),
                QStringLiteral("The sign-in could not be removed from the system keyring (the "
                               "keyring is locked). The desk stays signed out until the program "
                               "ends, but the next start signs in again.")));
            QCOMPARE(desk.routes(), QStringList {QString(route::auth)});
        }
        // Well past the second after which an undisturbed log-out ends the program.
        QTest::qWait(AccountOperations::kEndDelayMs + 500);
        QVERIFY(desk.endings.isEmpty());
        QVERIFY(desk.keyring.contains(QString(TokenStore::kEntry)));
        QVERIFY(!ctx.auth().isSignedIn());
        if (!refused) {
            desk.vault->release();
            QTRY_COMPARE(desk.endings, QList<int> {0});
            QVERIFY(!desk.keyring.contains(QString(TokenStore::kEntry)));
        }
    }

    // The online flag asks the cloud the desk is configured for: on the emulators (the README's run,
    // with no internet), their hosts.
    void theOnlineCheckAsksTheConfiguredCloud_data()
    {
        QTest::addColumn<QString>("documentsHost"); // "-": unset
        QTest::addColumn<bool>("online");
        QTest::newRow("document emulator") << qEnvironmentVariable("FIRESTORE_EMULATOR_HOST") << true;
        QTest::newRow("authentication emulator alone") << "-" << true;
        QTest::newRow("document emulator not running") << "127.0.0.1:9" << false;
    }
    void theOnlineCheckAsksTheConfiguredCloud()
    {
        QFETCH(QString, documentsHost);
        QFETCH(bool, online);
        const QByteArray kept = qgetenv("FIRESTORE_EMULATOR_HOST");
        if (documentsHost == u"-")
            qunsetenv("FIRESTORE_EMULATOR_HOST");
        else
            qputenv("FIRESTORE_EMULATOR_HOST", documentsHost.toUtf8());
        DeferredHttpClient http;
        HttpConnectivityCheck check(http);
        qputenv("FIRESTORE_EMULATOR_HOST", kept);
        QCOMPARE(*await<bool>([&](auto done) { check.check(nullptr, done); }), online);
    }

    // The real end of the program: log-out leaves the event loop with code 0, a second later.
    void logOutEndsTheProgram()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--log-out-child")});
        QVERIFY2(program.waitForFinished(test::kAwaitMs), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--log-out-child") == 0)
        return logOutChild();
    TestAccount test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account.moc"
