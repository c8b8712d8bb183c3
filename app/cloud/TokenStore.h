#pragma once

#include "AuthSession.h"
#include "SecretVault.h"
#include "core/Result.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class AuthClient;
class Preferences;

// Keeps the hub owner's session between runs in the system credential storage, entry `auth_token`
// of the service "velmo-core", as the JSON text of the token record. Moves the record that earlier
// installations left in the preferences into that storage once.
//
// Keyring calls run one after another. Reading the kept session waits for the keyring however long
// it takes (a locked keyring asks for its password first): past the time limit keyringSlow() says
// so, and the answer is taken when it comes, so a slow keyring does not sign the owner out. Writes
// and removals have the time limit. When the keyring fails or does not answer, the session is kept
// in memory for the rest of the run (never written anywhere in the clear), keyringUnavailable()
// says so once, and later sessions are not written to the keyring in this run; a sign-out still
// tries to remove the stored record.
//
// Owned by the program's context, on the UI thread; follows the authentication client.
class TokenStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5000;
    static constexpr QLatin1StringView kEntry {"auth_token"};

    using LoadDone = std::function<void(std::optional<AuthSession>)>;

    // Over the system keyring.
    explicit TokenStore(Preferences& prefs, QObject* parent = nullptr);
    TokenStore(Preferences& prefs, std::unique_ptr<SecretVault> vault, int timeoutMs, QObject* parent = nullptr);
    ~TokenStore() override;

    // Reads the stored session (moving the legacy preference in first, when the keyring has none);
    // `done` gets it, or none when signed out, later on this thread unless `context` is gone.
    void load(QObject* context, LoadDone done);
    // Keeps `session` and writes it to the keyring.
    void save(const AuthSession& session);
    // Forgets the session and removes it from the keyring (and the legacy preference, if left).
    // `removed` gets how the removal from the keyring ended (an entry that was not there counts as
    // removed), later on this thread unless `context` is gone.
    void clear(QObject* context = nullptr, std::function<void(Status)> removed = {});
    // Saves the client's session after each change, and clears it when the client signs out.
    void follow(const AuthClient& client);

    const std::optional<AuthSession>& session() const { return m_session; }
    bool keptInMemoryOnly() const { return m_memoryOnly; }
    // No keyring call is running or waiting.
    bool isIdle() const { return !m_running && m_queue.empty(); }
    // A read of the kept session is under way past the time limit.
    bool isSlow() const { return m_slow; }

    static QString unavailableText();

signals:
    // The keyring failed or did not answer: the sign-in lasts only until the program ends. Once.
    void keyringUnavailable(const QString& message);
    // Reading the kept session takes longer than the time limit; it is still waited for.
    void keyringSlow();
    // The last keyring call waiting has ended (the program waits for this before it quits).
    void idle();

private:
    using Step = std::function<void(SecretVault::Answer)>;
    struct Call {
        std::function<void(SecretVault::Done)> start;
        Step finish;
        bool waitsForAnswer = false; // past the time limit: keyringSlow(), not a failure
    };

    void enqueue(Call call, bool first = false);
    void runNext();
    void finishCall(quint64 id, SecretVault::Answer answer);
    void readDone(SecretVault::Answer answer, quint64 changesAtStart, QPointer<QObject> context, bool bound,
        const LoadDone& done);
    void moveLegacy(const QByteArray& text);
    void markUnavailable(const QString& why);

    Preferences& m_prefs;
    std::unique_ptr<SecretVault> m_vault;
    int m_timeoutMs;
    std::optional<AuthSession> m_session;
    bool m_memoryOnly = false;
    // Counts saves and clears, so that a load answered after one does not bring back an older record.
    quint64 m_changes = 0;
    std::deque<Call> m_queue;
    std::optional<Call> m_running;
    quint64 m_callId = 0; // the running call's number; a late answer to an earlier one is dropped
    QTimer m_timer;
    bool m_slow = false;
};

} // namespace velmo
