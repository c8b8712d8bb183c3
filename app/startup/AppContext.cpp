#include "AppContext.h"

#include "core/AccountProvider.h"
#include "core/Clock.h"
#include "db/LocalDatabase.h"
#include "db/Seeding.h"
#include "media/DeferredAlarmPlayer.h"
#include "net/DeferredHttpClient.h"
#include "prefs/EncryptedStore.h"
#include "prefs/FirstRunDefaults.h"
#include "notify/DBusDesktopNotifier.h"
#include "notify/Messenger.h"
#include "play/PlayCloud.h"
#include "play/PlayScreens.h"
#include "play/PlayServices.h"
#include "prefs/Preferences.h"
#include "shell/AppPages.h"
#include "shell/AppRoot.h"
#include "shell/HttpConnectivityCheck.h"
#include "shell/PageRegistry.h"

#include <QThread>
#include <QTimer>
#include <QUuid>

namespace velmo {

namespace {
constexpr int kAlarmPreparationDelayMs = 300;
}

Result<std::unique_ptr<AppContext>> AppContext::create(Options options)
{
    std::unique_ptr<AppContext> ctx(new AppContext);
    ctx->m_clock = options.clock ? std::move(options.clock) : std::make_unique<SystemClock>();
    // The desktop notifier is set up first, before anything could want to raise a notification.
    ctx->m_notifier = options.notifier ? std::move(options.notifier)
                                       : std::make_unique<DBusDesktopNotifier>(QStringLiteral("Velmo Core"));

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

    // The alarm: volume, loop, then the chosen sound, or the shipped one when that cannot be loaded.
    // Loading a sound loads the media module and starts the media backend, which takes a good part
    // of a second: it happens just after the window is up. A time-up before then rings as soon as
    // the sound is loaded.
    ctx->m_alarm = options.alarm ? std::move(options.alarm) : std::make_unique<DeferredAlarmPlayer>();
    ctx->m_alarm->setVolume(ctx->m_alarmVolume);
    ctx->m_alarm->setLooping(true);
    QTimer::singleShot(kAlarmPreparationDelayMs, ctx->m_alarm.get(),
                       [alarm = ctx->m_alarm.get(), volume = ctx->m_alarmVolume, path = ctx->m_alarmPath,
                        folder = ctx->m_paths.dataDir] {
                           prepareAlarmPlayer(*alarm, volume, path, installDefaultAlarmSound(folder));
                       });

    // Until the hub account's sign-in exists, the desk prices as an ordinary (not the special) account
    // and play makes no cloud writes.
    ctx->m_account = options.account ? std::move(options.account)
                                     : std::make_unique<FixedAccount>(QStringLiteral("local-desk"));
    ctx->m_playCloud = options.playCloud ? std::move(options.playCloud) : std::make_unique<NoPlayCloud>();
    ctx->m_playServices = std::make_unique<PlayServices>(*ctx, *ctx->m_alarm, *ctx->m_account, *ctx->m_playCloud);

    ctx->m_messenger = std::make_unique<Messenger>(*ctx->m_prefs);
    // Web requests load the network module with the first one, after the window is up.
    ctx->m_http = options.http ? std::move(options.http) : std::make_unique<DeferredHttpClient>();
    ctx->m_connectivity = options.connectivity ? std::move(options.connectivity)
                                               : std::make_unique<HttpConnectivityCheck>(*ctx->m_http);
    ctx->m_pages = std::make_unique<PageRegistry>();
    registerAppPages(*ctx->m_pages);
    registerPlayScreens(*ctx->m_pages, *ctx->m_playServices);
    return ctx;
}

AppContext::~AppContext()
{
    // Screens go first: they use every service below.
    delete m_root.data();
    waitForSeeding();
    if (m_prefs)
        m_prefs->flush();
}

void AppContext::setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier)
{
    m_notifier = std::move(notifier);
}

void AppContext::notifyDesktop(const QString& title, const QString& body, QObject* context,
                               std::function<void(Status)> done)
{
    DesktopNotification n;
    n.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    n.title = title;
    n.body = body;
    m_notifier->notify(n, context, std::move(done));
}

void AppContext::showErrorToast(QWidget* context, const QString& text)
{
    m_messenger->showToast(ToastKind::Error, context, text);
}

void AppContext::showSuccessToast(QWidget* context, const QString& text)
{
    m_messenger->showToast(ToastKind::Success, context, text);
}

void AppContext::showInfoToast(QWidget* context, const QString& text)
{
    m_messenger->showToast(ToastKind::Info, context, text);
}

void AppContext::showMessageBar(const QString& text) { m_messenger->showMessageBar(text); }

void AppContext::setConnectivityCheck(std::unique_ptr<ConnectivityCheck> check)
{
    m_connectivity = std::move(check);
}

AppRoot* AppContext::root() const { return m_root; }

Navigator* AppContext::navigator() const { return m_root ? m_root->navigator() : nullptr; }

void AppContext::restartApp()
{
    if (m_root)
        m_root->restartApp();
}

void AppContext::attachRoot(AppRoot* root)
{
    m_root = root;
    m_messenger->attach(root, root->messageArea());
}

void AppContext::detachRoot(AppRoot* root)
{
    if (m_root == root)
        m_root = nullptr;
}

void AppContext::waitForSeeding()
{
    if (m_seeder)
        m_seeder->wait();
}

} // namespace velmo
