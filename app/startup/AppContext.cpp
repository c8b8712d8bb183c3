#include "AppContext.h"

#include "core/Clock.h"
#include "db/LocalDatabase.h"
#include "db/Seeding.h"
#include "prefs/EncryptedStore.h"
#include "prefs/FirstRunDefaults.h"
#include "prefs/Preferences.h"

#include <QThread>

namespace velmo {

Result<std::unique_ptr<AppContext>> AppContext::create(Options options)
{
    std::unique_ptr<AppContext> ctx(new AppContext);
    ctx->m_clock = options.clock ? std::move(options.clock) : std::make_unique<SystemClock>();

    // Folders first: without them there is nowhere to keep settings or data.
    if (options.paths) {
        ctx->m_paths = *options.paths;
    } else {
        auto paths = AppPaths::standard();
        if (!paths)
            return Result<std::unique_ptr<AppContext>>::failure(paths.error());
        ctx->m_paths = *paths;
    }

    // Preferences: loaded once; every later read comes from memory.
    ctx->m_prefs = std::make_unique<Preferences>(ctx->m_paths.preferencesPath());
    ctx->m_prefs->load();
    if (!ctx->m_prefs->loadProblem().isEmpty())
        ctx->m_notices << ctx->m_prefs->loadProblem();
    ctx->m_encrypted = std::make_unique<EncryptedStore>(*ctx->m_prefs);

    // The database: its file is opened (created, upgraded) at the first query.
    if (const QString problem = moveLegacyDatabase(ctx->m_paths); !problem.isEmpty())
        ctx->m_notices << problem;
    const QString dbPath = ctx->m_paths.databasePath();
    ctx->m_db = std::make_unique<LocalDatabase>(dbPath);

    // Seeding runs on its own thread with its own connection; its failure is not reported and the
    // seed rows then appear after a later start.
    const Clock* clock = ctx->m_clock.get();
    auto seed = [dbPath, clock] {
        LocalDatabase seedDb(dbPath);
        (void)seedDatabase(seedDb, *clock);
    };
    if (options.seedInBackground) {
        ctx->m_seeder.reset(QThread::create(seed));
        ctx->m_seeder->start();
    } else {
        seed();
    }

    applyFirstRunDefaults(*ctx->m_prefs, *ctx->m_encrypted);

    ctx->m_alarmPath = ctx->m_prefs->get(pref::audioPath, QString());
    ctx->m_alarmVolume = ctx->m_prefs->get(pref::volume, 1.0);
    return ctx;
}

AppContext::~AppContext()
{
    waitForSeeding();
    if (m_prefs)
        m_prefs->flush();
}

void AppContext::waitForSeeding()
{
    if (m_seeder)
        m_seeder->wait();
}

} // namespace velmo
