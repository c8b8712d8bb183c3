#include "TokenStore.h"

#include "AuthClient.h"
#include "ModuleVault.h"
#include "TokenRecord.h"
#include "prefs/Preferences.h"

#include <QDebug>

namespace velmo {

TokenStore::TokenStore(Preferences& prefs, QObject* parent)
    : TokenStore(prefs, std::make_unique<ModuleVault>(), kTimeoutMs, parent)
{
}

TokenStore::TokenStore(Preferences& prefs, std::unique_ptr<SecretVault> vault, int timeoutMs, QObject* parent)
    : QObject(parent), m_prefs(prefs), m_vault(std::move(vault)), m_timeoutMs(timeoutMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_running && m_running->waitsForAnswer) {
            m_slow = true;
            emit keyringSlow();
            return;
        }
        finishCall(
            m_callId, {SecretVault::Outcome::Failed, {}, QStringLiteral("no answer within %1 ms").arg(m_timeoutMs)});
    });
}

TokenStore::~TokenStore() = default;

QString TokenStore::unavailableText()
{
    return tr("The system keyring is not available: the sign-in is kept only until the program ends.");
}

void TokenStore::load(QObject* context, LoadDone done)
{
    const quint64 changesAtStart = m_changes;
    enqueue({[this](SecretVault::Done answer) { m_vault->read(QString(kEntry), std::move(answer)); },
        [this, changesAtStart, guard = QPointer<QObject>(context), bound = context != nullptr, done = std::move(done)](
            SecretVault::Answer answer) { readDone(std::move(answer), changesAtStart, guard, bound, done); },
        true});
}

void TokenStore::readDone(
    SecretVault::Answer answer, quint64 changesAtStart, QPointer<QObject> context, bool bound, const LoadDone& done)
{
    const std::optional<QString> legacy = m_prefs.get(pref::authToken);
    const std::optional<AuthSession> stored
        = answer.outcome == SecretVault::Outcome::Done ? decodeTokenRecord(answer.data) : std::nullopt;
    const std::optional<AuthSession> legacySession
        = legacy ? decodeTokenRecord(legacy->toUtf8()) : std::optional<AuthSession>();

    std::optional<AuthSession> found;
    if (stored) {
        found = stored;
        // The keyring already holds a record: the legacy copy is not needed any more.
        if (legacy)
            m_prefs.remove(pref::authToken);
    } else if (answer.outcome == SecretVault::Outcome::Failed) {
        markUnavailable(answer.error);
        found = legacySession; // in memory only; the preference stays for a run with a keyring
    } else if (legacySession) {
        found = legacySession;
        if (m_changes == changesAtStart)
            moveLegacy(legacy->toUtf8());
    }

    // A save or a clear since the load started is newer than what was read.
    if (m_changes == changesAtStart)
        m_session = found;
    if (done && (context || !bound))
        done(m_session);
}

void TokenStore::moveLegacy(const QByteArray& text)
{
    // Runs before any call queued meanwhile, so a newer save still lands after it.
    enqueue({[this, text](SecretVault::Done answer) { m_vault->write(QString(kEntry), text, std::move(answer)); },
                [this](SecretVault::Answer answer) {
                    // Only once the keyring holds the record is the plaintext copy removed.
                    if (answer.outcome == SecretVault::Outcome::Done)
                        m_prefs.remove(pref::authToken);
                    else
                        markUnavailable(answer.error);
                }},
        true);
}

void TokenStore::save(const AuthSession& session)
{
    ++m_changes;
    m_session = session;
    if (m_memoryOnly)
        return;
    const QByteArray text = encodeTokenRecord(session);
    enqueue({[this, text](SecretVault::Done answer) { m_vault->write(QString(kEntry), text, std::move(answer)); },
        [this](SecretVault::Answer answer) {
            if (answer.outcome != SecretVault::Outcome::Done)
                markUnavailable(answer.error);
        }});
}

void TokenStore::clear(QObject* context, std::function<void(Status)> removed)
{
    ++m_changes;
    m_session.reset();
    // A record left behind would sign the owner in again at the next start.
    if (m_prefs.holds(QString(pref::authToken.name)))
        m_prefs.remove(pref::authToken);
    enqueue({[this](SecretVault::Done answer) { m_vault->remove(QString(kEntry), std::move(answer)); },
        [this, guard = QPointer<QObject>(context), bound = context != nullptr, removed = std::move(removed)](
            SecretVault::Answer answer) {
            const bool failed = answer.outcome == SecretVault::Outcome::Failed;
            if (failed)
                markUnavailable(answer.error);
            if (removed && (guard || !bound))
                removed(failed ? Status::failure(answer.error) : Status());
        }});
}

void TokenStore::follow(const AuthClient& client)
{
    connect(&client, &AuthClient::sessionChanged, this, [this, &client] {
        // A session taken up from this store (or none when none was kept) needs no keyring call.
        const std::optional<AuthSession>& session = client.session();
        if (session == m_session)
            return;
        if (session)
            save(*session);
        else
            clear();
    });
}

void TokenStore::enqueue(Call call, bool first)
{
    if (first)
        m_queue.push_front(std::move(call));
    else
        m_queue.push_back(std::move(call));
    if (!m_running)
        runNext();
}

void TokenStore::runNext()
{
    if (m_queue.empty()) {
        emit idle();
        return;
    }
    m_running = std::move(m_queue.front());
    m_queue.pop_front();
    const quint64 id = ++m_callId;
    m_timer.start(m_timeoutMs);
    // The vault may answer at once or much later; either way the answer goes through the same path.
    // A copy: a vault that answers inside the call finishes (and replaces) the running call.
    const auto start = m_running->start;
    start([this, id, guard = QPointer<TokenStore>(this)](SecretVault::Answer answer) {
        if (guard)
            finishCall(id, std::move(answer));
    });
}

void TokenStore::finishCall(quint64 id, SecretVault::Answer answer)
{
    if (id != m_callId || !m_running)
        return; // an answer after its time limit ran out
    m_timer.stop();
    m_slow = false;
    ++m_callId;
    Call call = std::move(*m_running);
    m_running.reset();
    call.finish(std::move(answer));
    if (!m_running)
        runNext();
}

void TokenStore::markUnavailable(const QString& why)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qWarning("System keyring not available: %s", qUtf8Printable(why));
    emit keyringUnavailable(unavailableText());
}

} // namespace velmo
