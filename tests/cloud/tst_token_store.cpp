/*
 * Checks that a sign-in session survives in the system keyring, moves there from an older
 * preferences entry, and stays in memory when the keyring fails. Each scenario drives a TokenStore
 * over a Preferences file; loadFrom and settle turn its asynchronous work into plain steps by
 * running the event loop until a result or a time limit. Real-keyring cases need a daemon that
 * initTestCase starts and cleanupTestCase stops, and they are skipped without a private bus.
 * Failure cases put ScriptedVault in place of the keyring, so they run anywhere.
 */
#include "cloud/AuthClient.h"
#include "cloud/TokenRecord.h"
#include "cloud/TokenStore.h"
#include "core/Clock.h"
#include "net/DeferredHttpClient.h"
#include "prefs/Preferences.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace velmo;

namespace {

// Upper bound for a wait, not a delay: the waits end as soon as their condition holds.
constexpr int kWaitMs = 15000;

// Two calls with the same argument give equal sessions, so tests can compare against a fresh call.
// Only the refresh token varies, which tells saved sessions apart. The expiry carries 250 ms, so a
// record that dropped milliseconds would not compare equal.
AuthSession sampleSession(const QString& refreshToken = QStringLiteral("refresh-7f3a"))
{
    return AuthSession {QStringLiteral("uid-ama"), QStringLiteral("id-token-91c2"), refreshToken,
        QDateTime(QDate(2026, 12, 16), QTime(14, 3, 7, 250), Qt::UTC), QStringLiteral("ama@example.com")};
}

// Answers each call as scripted, a moment later; a missing answer never comes (a keyring stuck on a
// password prompt).
class ScriptedVault final : public QObject, public SecretVault {
public:
    // An empty optional means the callback is never called, which differs from an answer whose
    // outcome is Failed.
    std::optional<Answer> readAnswer = Answer {Outcome::Absent, {}, {}};
    std::optional<Answer> writeAnswer = Answer {Outcome::Done, {}, {}};
    int writes = 0;

    void read(const QString&, Done done) override { answer(readAnswer, std::move(done)); }
    void write(const QString&, const QByteArray&, Done done) override
    {
        // Counted before the answer is looked at, so a write that never gets an answer counts too.
        ++writes;
        answer(writeAnswer, std::move(done));
    }
    // Removal succeeds whatever the script says, so signing out can settle even where writes are
    // refused or left hanging.
    void remove(const QString&, Done done) override { answer(Answer {Outcome::Done, {}, {}}, std::move(done)); }

private:
    void answer(const std::optional<Answer>& scripted, Done done)
    {
        // The zero timer calls back from the event loop, after read or write has returned. The
        // answer is copied into the lambda, so later changes to the script don't reach it, and
        // with this as context a pending callback is dropped when the vault is destroyed.
        if (scripted)
            QTimer::singleShot(0, this, [a = *scripted, done = std::move(done)] { done(a); });
    }
};

bool onPrivateBus()
{
    return qEnvironmentVariableIsSet("VELMO_PRIVATE_BUS");
}
bool withoutKeyringRun()
{
    return qEnvironmentVariableIsSet("VELMO_TEST_NO_KEYRING");
}

} // namespace

class TestTokenStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stays 0 when no daemon was started, which tells cleanupTestCase to leave processes alone.
    qint64 m_keyringPid = 0;

    // The same name leads to the same file within the run, so a second call shows what really
    // reached the disk.
    std::unique_ptr<Preferences> freshPrefs(const QString& name)
    {
        auto prefs = std::make_unique<Preferences>(m_dir.filePath(name));
        prefs->load();
        return prefs;
    }

    // The outer optional says whether the callback ran, the inner one whether there was a session;
    // "delivered, but nobody signed in" would otherwise look like "not delivered yet". On a
    // timeout qFatal ends the process, so the callback can't write to the local variable after
    // this frame is gone.
    static std::optional<AuthSession> loadFrom(TokenStore& store)
    {
        std::optional<std::optional<AuthSession>> out;
        store.load(&store, [&out](std::optional<AuthSession> s) { out.emplace(std::move(s)); });
        if (!QTest::qWaitFor([&out] { return out.has_value(); }, kWaitMs))
            qFatal("The token store delivered nothing within %d ms", kWaitMs);
        return *out;
    }

    // Call it before a store leaves scope or its effects are checked, since saves and removals
    // finish later. False means the time ran out, so wrap it in QVERIFY.
    static bool settle(TokenStore& store)
    {
        return QTest::qWaitFor([&store] { return store.isIdle(); }, kWaitMs);
    }

    // The no-keyring switch wins even if a private bus is announced as well.
    static bool haveKeyring() { return !withoutKeyringRun() && onPrivateBus(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void decodesRecords_data();
    void decodesRecords();
    void keepsTheSessionInTheKeyring();
    void movesTheLegacyRecord_data();
    void movesTheLegacyRecord();
    void keepsTheLegacyRecordWithoutAKeyring_data();
    void keepsTheLegacyRecordWithoutAKeyring();
    void withoutKeyring();
};

// Without a keyring this returns instead of skipping, so the decoding and scripted tests still
// run.
void TestTokenStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!haveKeyring())
        return;
    // A keyring of the test's own, unlocked with a throw-away password, on the test's private bus.
    QProcess daemon;
    daemon.start(
        QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY2(daemon.waitForStarted(), "gnome-keyring-daemon is not installed");
    // The daemon reads the password from standard input up to its end, so the channel has to be
    // closed before waiting.
    daemon.write("pass");
    daemon.closeWriteChannel();
    QVERIFY(daemon.waitForFinished(10000));
    auto* bus = QDBusConnection::sessionBus().interface();
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    // The launched process has already finished here while the service lives on in another one.
    // Its process id therefore comes from the bus, and only once the name is registered.
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(secrets).value(), 10000);
    m_keyringPid = bus->servicePid(secrets).value();
}

void TestTokenStore::cleanupTestCase()
{
    // The guard matters: kill with pid 0 would signal the whole process group, this test included.
    if (m_keyringPid > 0)
        ::kill(pid_t(m_keyringPid), SIGTERM);
}

void TestTokenStore::decodesRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("expiry");

    const AuthSession s = sampleSession();
    QTest::newRow("our own") << encodeTokenRecord(s) << true << s.expiry;
    // Digits beyond milliseconds are cut: .123456 becomes .123.
    QTest::newRow("legacy, microseconds, UTC")
        << QByteArray(R"({"userId":"u1","idToken":"i","refreshToken":"r","expiry":"2026-12-16T14:03:07.123456Z"})")
        << true << QDateTime(QDate(2026, 12, 16), QTime(14, 3, 7, 123), Qt::UTC);
    // Text without a zone counts as local time, so the expected value is built as local and then
    // turned into UTC.
    QTest::newRow("legacy, local time without zone")
        << QByteArray(R"({"userId":"u1","idToken":"i","refreshToken":"r","expiry":"2026-12-16T14:03:07.500"})") << true
        << QDateTime(QDate(2026, 12, 16), QTime(14, 3, 7, 500), Qt::LocalTime).toUTC();
    // A bad expiry alone doesn't reject the record; the session comes back with an invalid date.
    // Account and refresh token are the parts it can't do without.
    QTest::newRow("unreadable expiry") << QByteArray(
        R"({"userId":"u1","idToken":"i","refreshToken":"r","expiry":"soon"})")
                                       << true << QDateTime();
    QTest::newRow("no refresh token") << QByteArray(R"({"userId":"u1","idToken":"i","expiry":""})") << false
                                      << QDateTime();
    // The key is present but empty, which counts the same as missing.
    QTest::newRow("no account") << QByteArray(R"({"userId":"","idToken":"i","refreshToken":"r"})") << false
                                << QDateTime();
    QTest::newRow("not an object") << QByteArray(R"(["u1","i","r"])") << false << QDateTime();
    QTest::newRow("not JSON") << QByteArray("u1:r") << false << QDateTime();
}

void TestTokenStore::decodesRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, expiry);

    const std::optional<AuthSession> s = decodeTokenRecord(text);
    QCOMPARE(s.has_value(), valid);
    if (!s)
        return;
    QVERIFY(!s->uid.isEmpty());
    QVERIFY(!s->refreshToken.isEmpty());
    QCOMPARE(s->expiry, expiry);
    // The legacy rows hold other ids, so only the row encoded from the sample can be compared as a
    // whole.
    if (QByteArray(QTest::currentDataTag()) == "our own")
        QCOMPARE(*s, sampleSession());
}

// Uses three stores in turn on one Preferences: the first writes, the second reads and signs out,
// the third looks for leftovers. A new store has no session in memory, so what it loads must have
// been stored.
void TestTokenStore::keepsTheSessionInTheKeyring()
{
    if (!haveKeyring())
        QSKIP("needs the throw-away keyring on a private bus: run through tests/support/run-isolated.sh");
    auto prefs = freshPrefs(QStringLiteral("roundtrip.json"));
    {
        TokenStore store(*prefs);
        QCOMPARE(loadFrom(store), std::nullopt);
        // Both saves are issued without waiting in between, so the older token must not end up as
        // the final record.
        store.save(sampleSession(QStringLiteral("refresh-old")));
        store.save(sampleSession()); // the later one wins
        QVERIFY(settle(store));
    }
    DeferredHttpClient http;
    SystemClock clock;
    {
        TokenStore store(*prefs);
        QSignalSpy unavailable(&store, &TokenStore::keyringUnavailable);
        const std::optional<AuthSession> loaded = loadFrom(store);
        QCOMPARE(loaded, sampleSession());

        // Signing out through the client removes the record.
        AuthClient client(http, clock, AuthEndpoints::fromEnvironment(), loaded);
        store.follow(client);
        client.signOut();
        // The session is gone at once, before the keyring has finished removing the record; settle
        // then waits for that.
        QCOMPARE(store.session(), std::nullopt);
        QVERIFY(settle(store));
        QCOMPARE(unavailable.count(), 0);
    }
    TokenStore store(*prefs);
    QCOMPARE(loadFrom(store), std::nullopt);
}

void TestTokenStore::movesTheLegacyRecord_data()
{
    QTest::addColumn<bool>("keyringHoldsOne");
    QTest::newRow("keyring empty") << false;
    QTest::newRow("keyring holds one already") << true;
}

void TestTokenStore::movesTheLegacyRecord()
{
    if (!haveKeyring())
        QSKIP("needs the throw-away keyring on a private bus: run through tests/support/run-isolated.sh");
    QFETCH(bool, keyringHoldsOne);
    const AuthSession legacy = sampleSession(QStringLiteral("refresh-legacy"));
    const AuthSession current = sampleSession(QStringLiteral("refresh-current"));
    auto prefs = freshPrefs(QStringLiteral("legacy-%1.json").arg(QTest::currentDataTag()));
    {
        // Puts the keyring into a known state first, because it is shared with the other rows and
        // tests.
        TokenStore store(*prefs);
        if (keyringHoldsOne)
            store.save(current);
        else
            store.clear();
        QVERIFY(settle(store));
    }
    // Set only after the first store is done, so the load below is the first to meet the legacy
    // record.
    prefs->set(pref::authToken, QString::fromUtf8(encodeTokenRecord(legacy)));

    // A record already in the keyring beats the legacy one, which is then dropped rather than
    // copied over it.
    const AuthSession expected = keyringHoldsOne ? current : legacy;
    {
        TokenStore store(*prefs);
        QCOMPARE(loadFrom(store), expected);
        QVERIFY(settle(store));
        QVERIFY(!store.keptInMemoryOnly());
    }
    QVERIFY(!prefs->holds(QString(pref::authToken.name)));
    // Written out and read into a second object, to show the entry is gone from the file and not
    // just from memory.
    prefs->flush();
    auto reread = freshPrefs(QStringLiteral("legacy-%1.json").arg(QTest::currentDataTag()));
    QVERIFY(!reread->holds(QString(pref::authToken.name)));

    // From now on the keyring alone signs the owner in.
    TokenStore store(*prefs);
    QCOMPARE(loadFrom(store), expected);
    store.clear();
    QVERIFY(settle(store));
}

// In the first two rows the read answers Absent, so the move gets as far as the write; in the last
// one the read itself fails.
void TestTokenStore::keepsTheLegacyRecordWithoutAKeyring_data()
{
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("writeAnswers");
    QTest::newRow("keyring refuses the write") << false << true;
    QTest::newRow("keyring never answers the write") << false << false;
    QTest::newRow("keyring cannot be read") << true << true;
}

void TestTokenStore::keepsTheLegacyRecordWithoutAKeyring()
{
    QFETCH(bool, readFails);
    QFETCH(bool, writeAnswers);
    auto vault = std::make_unique<ScriptedVault>();
    if (readFails)
        vault->readAnswer = SecretVault::Answer {SecretVault::Outcome::Failed, {}, QStringLiteral("no service")};
    vault->writeAnswer = writeAnswers
        ? std::optional(SecretVault::Answer {SecretVault::Outcome::Failed, {}, QStringLiteral("denied")})
        : std::nullopt;
    // Taken before the vault is moved away, to keep a view of its write count; use it only while
    // the store lives.
    ScriptedVault& script = *vault;

    auto prefs = freshPrefs(QStringLiteral("kept-%1.json").arg(QTest::currentDataTag()));
    const QString legacyText = QString::fromUtf8(encodeTokenRecord(sampleSession()));
    prefs->set(pref::authToken, legacyText);

    TokenStore store(*prefs, std::move(vault), 200);
    QSignalSpy unavailable(&store, &TokenStore::keyringUnavailable);
    QCOMPARE(loadFrom(store), sampleSession());
    // Must succeed even when the write is never answered, so the store has to give up waiting by
    // itself.
    QVERIFY(settle(store));
    QCOMPARE(prefs->get(pref::authToken), legacyText);
    QCOMPARE(unavailable.count(), 1);
    QCOMPARE(unavailable.first().first().toString(), TokenStore::unavailableText());

    // The run goes on in memory: a refreshed session is kept, not written, not told again.
    const int writes = script.writes;
    store.save(sampleSession(QStringLiteral("refresh-new")));
    QVERIFY(settle(store));
    QCOMPARE(store.session(), sampleSession(QStringLiteral("refresh-new")));
    QCOMPARE(script.writes, writes);
    QCOMPARE(prefs->get(pref::authToken), legacyText);
    QCOMPARE(unavailable.count(), 1);

    // Signing out forgets the legacy copy too, or the next start would sign in again.
    store.clear();
    QVERIFY(settle(store));
    QVERIFY(!prefs->holds(QString(pref::authToken.name)));
}

void TestTokenStore::withoutKeyring()
{
    if (!withoutKeyringRun())
        QSKIP("runs with the session bus pointed where no keyring answers (VELMO_TEST_NO_KEYRING=1)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    prefs.load();
    TokenStore store(prefs);
    QSignalSpy unavailable(&store, &TokenStore::keyringUnavailable);

    QCOMPARE(loadFrom(store), std::nullopt);
    // The load can deliver before the signal is emitted, hence a waiting comparison.
    QTRY_COMPARE(unavailable.count(), 1);
    QCOMPARE(unavailable.first().first().toString(),
        QStringLiteral("The system keyring is not available: the sign-in is kept only until the program ends."));
    QVERIFY(store.keptInMemoryOnly());

    store.save(sampleSession());
    store.save(sampleSession(QStringLiteral("refresh-2")));
    QVERIFY(settle(store));
    QCOMPARE(store.session(), sampleSession(QStringLiteral("refresh-2")));
    QCOMPARE(unavailable.count(), 1);

    // No copy in the clear: not in the preferences, nor anywhere under the home and data folders.
    prefs.flush();
    QVERIFY(!prefs.holds(QString(pref::authToken.name)));
    QStringList roots {dir.path()};
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        if (qEnvironmentVariableIsSet(var))
            roots << qEnvironmentVariable(var);
    for (const QString& root : roots) {
        // Hidden is needed to find dot files and enter dot folders.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            // Both saved sessions share the id token, so this also catches a leak of the first
            // one.
            QVERIFY2(!content.contains("refresh-2") && !content.contains("id-token-91c2"), qPrintable(file.fileName()));
        }
    }
}

// Needs no display, but still provides the event loop that timers and waits depend on.
QTEST_GUILESS_MAIN(TestTokenStore)
#include "tst_token_store.moc"
