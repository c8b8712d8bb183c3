/*
 * Repairs a hub's cloud documents in a chain of asynchronous steps, each started from the reply to
 * the one before. completeHub() reads the hub document and goes straight to enterDirectory() when
 * it has a usable name; otherwise nameHub() finds and stores one first, because the directory
 * entry carries it. The steps share one Chain, which the pending callbacks keep alive.
 */
#include "HubCompletion.h"

#include "HubDirectory.h"
#include "cloud/DocumentStore.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"

#include <QPointer>

namespace velmo {

namespace {

const QString kHubName = QStringLiteral("hubName");

// A name a hub can be keyed by: a text with something in it besides blanks.
QString usableName(const DocumentValue& value)
{
    // Another type and a text of blanks both come back empty, so callers need a single isEmpty()
    // test to move on to the next source.
    return value.isString() ? value.toString().trimmed() : QString();
}

// The chain's steps go on only while the context that asked is there (none binds nothing).
struct Chain {
    AppContext* ctx;
    QString uid;
    QPointer<QObject> guard;
    // A QPointer is null both when no context was given and when the context was destroyed; this
    // flag tells the two apart for gone().
    bool bound;
    std::function<void(Status)> done;

    bool gone() const { return bound && !guard; }
    DocumentStore& documents() const { return ctx->documents(); }
};

void enterDirectory(std::shared_ptr<Chain> chain, const QString& name)
{
    chain->documents().get(
        QStringLiteral("global/hub"), chain->guard.data(), [chain, name](Result<DocumentSnapshot> directory) {
            if (!directory)
                return chain->done(Status::failure(directory.error()));
            // An entry with this uid is enough, whatever name it carries, and the directory is
            // then not written. A directory without a hubs array gives an empty loop and goes on
            // to enterHubDirectory().
            for (const DocumentValue& entry : directory->fields.value(QStringLiteral("hubs")).toArray())
                if (entry.isMap() && entry.value(QStringLiteral("uid")).toString() == chain->uid)
                    return chain->done(Status());
            // Once the context is gone the chain ends here without calling `done`.
            if (chain->gone())
                return;
            enterHubDirectory(*chain->ctx, chain->uid, name, chain->guard.data(), chain->done);
        });
}

void nameHub(std::shared_ptr<Chain> chain)
{
    // The owner document holds the name typed at sign-up; the preference is this desk's last word.
    chain->documents().get(
        QStringLiteral("adminUser/") + chain->uid, chain->guard.data(), [chain](Result<DocumentSnapshot> owner) {
            if (!owner)
                return chain->done(Status::failure(owner.error()));
            QString name = usableName(owner->fields.value(kHubName));
            // Reached as well when the owner document lacks the field or holds only blanks there.
            if (name.isEmpty())
                name = chain->ctx->prefs().get(pref::hubName, QString()).trimmed();
            if (name.isEmpty())
                return chain->done(
                    Status::failure(QStringLiteral("The hub has no name to complete its cloud documents with.")));
            if (chain->gone())
                return;
            // A merge, so the hub document's other fields, its bookings among them, stay as they
            // are.
            chain->documents().merge(QStringLiteral("hub/") + chain->uid, {{kHubName, name}}, chain->guard.data(),
                [chain, name](Status written) {
                    if (!written)
                        return chain->done(written);
                    // Set only after the cloud took the name, and ahead of the gone() test, so the
                    // desk's preference follows the hub document even if the asker has left.
                    chain->ctx->prefs().set(pref::hubName, name);
                    if (chain->gone())
                        return;
                    enterDirectory(chain, name);
                });
        });
}

} // namespace

void completeHub(AppContext& ctx, QObject* context, std::function<void(Status)> done)
{
    const Result<QString> uid = ctx.account().currentUid();
    // With nobody signed in `done` runs before completeHub() returns; callers must be ready for
    // that.
    if (!uid) {
        done(Status::failure(uid.error()));
        return;
    }
    auto chain = std::make_shared<Chain>(Chain {&ctx, *uid, context, context != nullptr, std::move(done)});
    ctx.documents().get(QStringLiteral("hub/") + *uid, context, [chain](Result<DocumentSnapshot> hub) {
        if (!hub)
            return chain->done(Status::failure(hub.error()));
        if (chain->gone())
            return;
        const QString name = usableName(hub->fields.value(kHubName));
        if (name.isEmpty())
            return nameHub(chain);
        enterDirectory(chain, name);
    });
}

void completeHubInBackground(AppContext& ctx)
{
    // The null context leaves the chain unbound, so gone() stays false and no step is cut short.
    // The chain holds a plain pointer to ctx, which must therefore outlive the last reply.
    completeHub(ctx, nullptr, [](Status completed) {
        if (!completed)
            qWarning("The hub's cloud documents were not completed: %s", qPrintable(completed.error()));
    });
}

} // namespace velmo
