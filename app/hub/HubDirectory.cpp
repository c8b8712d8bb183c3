#include "HubDirectory.h"

#include "cloud/DocumentStore.h"
#include "context/AppContext.h"

#include <QPointer>

namespace velmo {

namespace {

const QString kHubDirectory = QStringLiteral("global/hub");
const QString kHubs = QStringLiteral("hubs");
// A directory created by another desk between this desk's read and its own creation is read again;
// more rounds than this mean something else is wrong.
constexpr int kAttempts = 3;

struct Entering {
    DocumentStore* store;
    QString uid;
    DocumentValue entry;
    QPointer<QObject> guard;
    bool bound;
    std::function<void(Status)> done;

    bool gone() const { return bound && !guard; }
};

void enter(std::shared_ptr<Entering> e, int attempt)
{
    e->store->get(kHubDirectory, e->guard.data(), [e, attempt](Result<DocumentSnapshot> directory) {
        if (e->gone())
            return;
        if (!directory)
            return e->done(Status::failure(directory.error()));
        if (!directory->exists) {
            // Created only if still missing: a directory another desk made meanwhile is read again.
            e->store->create(
                kHubDirectory, {{kHubs, DocumentArray {e->entry}}}, e->guard.data(), [e, attempt](Status created) {
                    if (!created && created.error().startsWith(QLatin1String("ALREADY_EXISTS"))
                        && attempt + 1 < kAttempts && !e->gone())
                        return enter(e, attempt + 1);
                    e->done(created);
                });
            return;
        }
        const DocumentValue hubs = directory->fields.value(kHubs);
        if (!hubs.isArray()) {
            e->store->merge(kHubDirectory, {{kHubs, DocumentArray {e->entry}}}, e->guard.data(), e->done);
            return;
        }
        // Only this hub's own entries change, on the server's copy: a hub another desk entered
        // since the read stays.
        DocumentArray stale;
        bool present = false;
        for (const DocumentValue& other : hubs.toArray()) {
            if (other == e->entry)
                present = true;
            else if (other.isMap() && other.value(QStringLiteral("uid")).toString() == e->uid)
                stale.append(other);
        }
        if (present && stale.isEmpty())
            return e->done(Status());
        QList<ArrayChange> changes;
        if (!stale.isEmpty())
            changes.append({ArrayChange::Kind::Remove, kHubs, stale});
        changes.append({ArrayChange::Kind::Append, kHubs, {e->entry}});
        e->store->changeArrays(kHubDirectory, changes, e->guard.data(), e->done);
    });
}

} // namespace

void enterHubDirectory(
    AppContext& ctx, const QString& uid, const QString& hubName, QObject* context, std::function<void(Status)> done)
{
    auto e = std::make_shared<Entering>(Entering {&ctx.documents(), uid,
        DocumentFields {{QStringLiteral("name"), hubName}, {QStringLiteral("uid"), uid}}, context, context != nullptr,
        std::move(done)});
    enter(std::move(e), 0);
}

} // namespace velmo
