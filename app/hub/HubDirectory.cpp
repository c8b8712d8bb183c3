#include "HubDirectory.h"

#include "cloud/DocumentStore.h"
#include "context/AppContext.h"

#include <QPointer>

namespace velmo {

namespace {
const QString kHubDirectory = QStringLiteral("global/hub");
} // namespace

void enterHubDirectory(AppContext& ctx, const QString& uid, const QString& hubName, QObject* context,
                       std::function<void(Status)> done)
{
    DocumentStore* store = &ctx.documents();
    const QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    store->get(kHubDirectory, context, [store, uid, hubName, guard, bound, done](Result<DocumentSnapshot> directory) {
        if (!directory)
            return done(Status::failure(directory.error()));
        // A directory that does not exist yet starts with this hub.
        DocumentArray hubs {DocumentFields {{QStringLiteral("name"), hubName}, {QStringLiteral("uid"), uid}}};
        for (const DocumentValue& entry : directory->fields.value(QStringLiteral("hubs")).toArray())
            if (!entry.isMap() || entry.value(QStringLiteral("uid")).toString() != uid)
                hubs.append(entry);
        if (bound && !guard)
            return;
        store->merge(kHubDirectory, {{QStringLiteral("hubs"), hubs}}, guard.data(), done);
    });
}

} // namespace velmo
