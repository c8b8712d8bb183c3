/*
 * Stands in for the document store until a call needs it, then loads the module and forwards to
 * the store it makes. Each operation asks backend() for that store; on null, failLater() delivers
 * the load error through the event loop, in the form the operation's callback expects. Callbacks
 * are thus answered asynchronously on the failure path too. Stopping a listener is the exception,
 * as it never loads anything.
 */
#include "DeferredDocumentStore.h"

#include "FirestoreModule.h"

#include <QPointer>
#include <QTimer>

namespace velmo {

// Only stores the options and the module's description; the options are handed over when backend()
// first asks for a store.
DeferredDocumentStore::DeferredDocumentStore(DocumentStoreOptions options, const QString& moduleFile, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_backend(moduleFile.isEmpty() ? QString::fromLatin1(kFirestoreModuleFile) : moduleFile,
          kCreateDocumentStoreSymbol, QStringLiteral("The cloud documents cannot be reached: %1"),
          QStringLiteral("the document module made no store."))
{
}

// The module's store goes first: it waits there for its calls in flight to end.
DeferredDocumentStore::~DeferredDocumentStore() = default;

// Null means the module gave no store, and the reason is then in m_backend.error(). A store
// already made is returned without going through get() again.
DocumentStore* DeferredDocumentStore::backend()
{
    if (DocumentStore* made = m_backend.made())
        return made;
    return m_backend.get(m_options);
}

void DeferredDocumentStore::failLater(QObject* context, std::function<void(const QString&)> fail)
{
    // The error text is copied now, so the callback reports the failure of this call. QPointer
    // turns null if the context dies before the timer fires, while `bound` lets a call made
    // without a context through.
    QTimer::singleShot(0, this,
        [guard = QPointer<QObject>(context), bound = context != nullptr, fail = std::move(fail),
            error = m_backend.error()] {
            if ((guard || !bound) && fail)
                fail(error);
        });
}

void DeferredDocumentStore::get(
    const QString& path, QObject* context, std::function<void(Result<DocumentSnapshot>)> done)
{
    // `done` is moved on only one of the two paths, so it is still intact for failLater() when
    // there is no store.
    if (DocumentStore* store = backend())
        return store->get(path, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        // The wrapper itself is never empty, so the test in failLater() cannot notice a missing
        // `done`; it has to be checked here.
        if (done)
            done(Result<DocumentSnapshot>::failure(e));
    });
}

void DeferredDocumentStore::replace(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    // The writing calls and remove() share this pattern: forward when there is a store, otherwise
    // turn the load error into a failed Status.
    if (DocumentStore* store = backend())
        return store->replace(path, fields, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        if (done)
            done(Status::failure(e));
    });
}

void DeferredDocumentStore::merge(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    if (DocumentStore* store = backend())
        return store->merge(path, fields, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        if (done)
            done(Status::failure(e));
    });
}

void DeferredDocumentStore::create(
    const QString& path, const DocumentFields& fields, QObject* context, std::function<void(Status)> done)
{
    if (DocumentStore* store = backend())
        return store->create(path, fields, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        if (done)
            done(Status::failure(e));
    });
}

void DeferredDocumentStore::changeArrays(
    const QString& path, const QList<ArrayChange>& changes, QObject* context, std::function<void(Status)> done)
{
    if (DocumentStore* store = backend())
        return store->changeArrays(path, changes, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        if (done)
            done(Status::failure(e));
    });
}

void DeferredDocumentStore::remove(const QString& path, QObject* context, std::function<void(Status)> done)
{
    if (DocumentStore* store = backend())
        return store->remove(path, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        if (done)
            done(Status::failure(e));
    });
}

void DeferredDocumentStore::query(
    const DocumentQuery& query, QObject* context, std::function<void(Result<QList<DocumentSnapshot>>)> done)
{
    // The parameter hides the method's name here, but store->query still names the member
    // function.
    if (DocumentStore* store = backend())
        return store->query(query, context, std::move(done));
    failLater(context, [done = std::move(done)](const QString& e) {
        if (done)
            done(Result<QList<DocumentSnapshot>>::failure(e));
    });
}

DocumentStore::Handle DeferredDocumentStore::listen(const QString& path, QObject* context,
    std::function<void(const DocumentSnapshot&)> snapshot, std::function<void(const QString& failure)> failed)
{
    if (DocumentStore* store = backend())
        return store->listen(path, context, std::move(snapshot), std::move(failed));
    // Nothing can be followed without the module: the failure, once, and nothing after it.
    failLater(context, std::move(failed));
    return 0;
}

void DeferredDocumentStore::stopListening(Handle handle)
{
    // Uses made() instead of backend(), because without a store there is no listener to stop and
    // loading the module for that would be wasted.
    if (DocumentStore* store = m_backend.made())
        store->stopListening(handle);
}

} // namespace velmo
