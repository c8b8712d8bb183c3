/*
 * Puts a token check in front of an inner document store. Each one-shot call is packed into a
 * closure and given to withFreshToken(), which runs it against the inner store after the
 * authentication client reports a token, or passes the error to the caller's callback. The token
 * itself is not handed along: the inner store is expected to fetch it through tokenOf() when its
 * call starts. Listening skips the wait and renews only after a failure.
 */
#include "SignedDocumentStore.h"

#include "AuthClient.h"

namespace velmo {

SignedDocumentStore::SignedDocumentStore(AuthClient& auth, std::unique_ptr<DocumentStore> inner, QObject* parent)
    : QObject(parent), m_auth(auth), m_inner(std::move(inner))
{
}

SignedDocumentStore::~SignedDocumentStore() = default;

// Reads the session as it stands and starts no renewal, so it relies on withFreshToken() having
// run before.
QString SignedDocumentStore::tokenOf(const AuthClient& auth)
{
    return auth.session() ? auth.session()->idToken : QString();
}

void SignedDocumentStore::withFreshToken(
    QObject* context, std::function<void()> call, std::function<void(const QString&)> fail)
{
    // The answer comes through this store: a call still waiting when it is gone is dropped.
    m_auth.freshIdToken(this,
        [guard = QPointer<QObject>(context), bound = context != nullptr, call = std::move(call),
            fail = std::move(fail)](const Result<QString>& token) {
            // A QPointer is null both when no context was given and when the context has been
            // destroyed, so `bound` records which it was. With a null context the call goes ahead;
            // with a destroyed one neither `call` nor `fail` runs.
            if (bound && !guard)
                return;
            if (token)
                call();
            else
                fail(token.error());
        });
}

void SignedDocumentStore::get(
    const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done)
{
    // The closure holds `context` as a raw pointer, which is sound because withFreshToken() checks
    // its guard just before running it. From then on the inner store watches the context.
    withFreshToken(
        context, [this, path, context, done] { m_inner->get(path, context, done); },
        [done](const QString& error) { done(Result<DocumentSnapshot>::failure(error)); });
}

void SignedDocumentStore::replace(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    // Path and fields are captured by value, since the closure may run after the caller's
    // references have ended. The same holds for the other writes and for query().
    withFreshToken(
        context, [this, path, fields, context, done] { m_inner->replace(path, fields, context, done); },
        [done](const QString& error) { done(Status::failure(error)); });
}

void SignedDocumentStore::merge(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    withFreshToken(
        context, [this, path, fields, context, done] { m_inner->merge(path, fields, context, done); },
        [done](const QString& error) { done(Status::failure(error)); });
}

void SignedDocumentStore::create(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    withFreshToken(
        context, [this, path, fields, context, done] { m_inner->create(path, fields, context, done); },
        [done](const QString& error) { done(Status::failure(error)); });
}

void SignedDocumentStore::changeArrays(
    const QString& path, const QList<ArrayChange>& changes, QObject* context, std::function<void(Status)> done)
{
    withFreshToken(
        context, [this, path, changes, context, done] { m_inner->changeArrays(path, changes, context, done); },
        [done](const QString& error) { done(Status::failure(error)); });
}

void SignedDocumentStore::remove(const QString& path, QObject* context, std::function<void(Status)> done)
{
    withFreshToken(
        context, [this, path, context, done] { m_inner->remove(path, context, done); },
        [done](const QString& error) { done(Status::failure(error)); });
}

void SignedDocumentStore::query(
    const DocumentQuery& query, QObject* context, std::function<void(Result<QList<DocumentSnapshot>>)> done)
{
    withFreshToken(
        context, [this, query, context, done] { m_inner->query(query, context, done); },
        [done](const QString& error) { done(Result<QList<DocumentSnapshot>>::failure(error)); });
}

// The handle must be returned at once, so this cannot wait for a token as the other calls do. The
// first attempt uses whatever tokenOf() gives at that time.
DocumentStore::Handle SignedDocumentStore::listen(const QString& path, QObject* context,
    std::function<void(const DocumentSnapshot&)> snapshot, std::function<void(const QString& failure)> failed)
{
    // A stream that ends (the server closes it when the token runs out, among other reasons) is
    // reopened by the inner store; renewing now lets the reopening carry a token the server takes.
    return m_inner->listen(path, context, std::move(snapshot),
        [this, failed = std::move(failed)](const QString& failure) {
            // The empty callback means the outcome of the renewal is not reported here; the
            // listener is told only of the stream's failure.
            m_auth.freshIdToken(this, {});
            if (failed)
                failed(failure);
        });
}

void SignedDocumentStore::stopListening(Handle handle)
{
    // Handles come straight from the inner store's listen(), so they are passed back without
    // translation.
    m_inner->stopListening(handle);
}

} // namespace velmo
