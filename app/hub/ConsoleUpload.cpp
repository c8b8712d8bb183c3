/*
 * Builds the whole console board from the local console table and writes it in one replace. plan()
 * touches nothing in the cloud, so a caller can look at the plan before handing it to upload(),
 * which adds the name list and reports through `done`.
 */
#include "ConsoleUpload.h"

#include "HubCloud.h"
#include "cloud/DocumentStore.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/ConsoleUploadMark.h"

namespace velmo {

Result<ConsoleUploadPlan> ConsoleUpload::plan() const
{
    const auto consoles = m_ctx.db().get<ConsoleData>();
    if (!consoles)
        return Result<ConsoleUploadPlan>::failure(consoles.error());
    ConsoleUploadPlan plan;
    for (const ConsoleData& console : *consoles) {
        plan.names.append(console.name);
        // "PS 5" and "PS5" share the key "PS5": both stay in names, but the payload holds one map,
        // the later console's.
        plan.payload.insert(consoleKey(console.name),
                            DocumentFields {{QStringLiteral("console"), console.name},
                                            {QStringLiteral("consoleType"), console.consoleType},
                                            {QStringLiteral("status"), console.status},
                                            {QStringLiteral("endsAt"), nullptr},
                                            {QStringLiteral("user"), nullptr}});
    }
    return plan;
}

void ConsoleUpload::upload(const ConsoleUploadPlan& plan, QObject* context, std::function<void(Status)> done)
{
    const Result<QString> uid = m_ctx.account().currentUid();
    if (!uid) {
        done(Status::failure(uid.error()));
        return;
    }
    DocumentFields payload = plan.payload;
    DocumentArray names;
    for (const QString& name : plan.names)
        names.append(name);
    // Inserted last because insert overwrites: a console whose key is "consoles" would otherwise
    // take the place of the name list.
    payload.insert(QStringLiteral("consoles"), names);
    m_ctx.documents().replace(QStringLiteral("consoles/") + *uid, payload, context,
                              [ctx = &m_ctx, uid = *uid, done = std::move(done)](Status written) {
        // The mark is set before the two broadcasts, so slots that run directly already find the
        // list uploaded; `done` comes after them.
        if (written) {
            // For the owner whose board was written, whoever is signed in by now.
            markConsoleListUploaded(ctx->prefs(), uid);
            emit ctx->broadcasts().shellRefresh(false);
            emit ctx->broadcasts().hubListener(true);
        }
        done(written);
    });
}

} // namespace velmo
