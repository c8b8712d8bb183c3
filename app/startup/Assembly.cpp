#include "Assembly.h"

#include "account/AccountPage.h"
#include "account/AuthScreen.h"
#include "account/StartingPage.h"
#include "account/VerificationPage.h"
#include "admin/AdminSettingsPage.h"
#include "admin/DatabaseBackup.h"
#include "backup/BackupService.h"
#include "books/screens/ReportsModule.h"
#include "catalogue/ConsolesPage.h"
#include "catalogue/CustomersPage.h"
#include "cloud/AuthClient.h"
#include "cloud/DeferredDocumentStore.h"
#include "cloud/ModuleVault.h"
#include "cloud/SignedDocumentStore.h"
#include "cloud/TokenStore.h"
#include "context/DeskOwnerAccount.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "db/Seeding.h"
#include "hub/CloudCatchUp.h"
#include "hub/CloudFreshness.h"
#include "hub/CloudOutageNotice.h"
#include "hub/HubCloud.h"
#include "hub/HubListener.h"
#include "hub/screens/BookedConsolesPage.h"
#include "media/DeferredAlarmPlayer.h"
#include "net/DeferredHttpClient.h"
#include "net/HttpConnectivityCheck.h"
#include "notify/DBusDesktopNotifier.h"
#include "notify/Messenger.h"
#include "play/PlayCloud.h"
#include "play/PlayServices.h"
#include "play/screens/HomeScreen.h"
#include "play/screens/PausedTimePage.h"
#include "play/screens/PlayScreens.h"
#include "play/screens/RecordsPage.h"
#include "play/screens/SalesPage.h"
#include "play/screens/TimeUpWatch.h"
#include "prefs/Credentials.h"
#include "prefs/EncryptedStore.h"
#include "prefs/FirstRunDefaults.h"
#include "prefs/Preferences.h"
#include "settings/SettingsPage.h"
#include "shell/PageRegistry.h"
#include "shell/Routes.h"
#include "update/UpdateDialogs.h"
#include "widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace velmo {

namespace {
constexpr int kAlarmPreparationDelayMs = 300;
constexpr int kCloudCheckIntervalMs = 10000;

// The sign-in page says while the cloud cannot be reached (a kept sign-in that could not be taken
// up, the network down): checked when it opens and every ten seconds while it shows.
void followCloudReach(AppContext& ctx, AuthScreen* auth)
{
    auto check = [&ctx, auth] {
        ctx.connectivity().check(auth, [&ctx, auth](bool online) {
            ctx.setOnline(online);
            auth->setCloudReachable(online);
        });
    };
    check();
    auto* timer = new QTimer(auth);
    timer->setInterval(kCloudCheckIntervalMs);
    QObject::connect(timer, &QTimer::timeout, auth, check);
    timer->start();
}

// Every page the navigator can open, in one list.
void registerPages(PageRegistry& pages, PlayScreens& play, HubListener& hub, CloudCatchUp& catchUp,
    const CloudFreshness& freshness, BackupService& backups)
{
    pages.registerPage(QString(route::home), [&play, &hub, &catchUp](AppContext& ctx, QWidget* parent) {
        auto* home = new HomeScreen(play, parent);
        gateVerification(ctx, home);
        hub.start();
        // At start and after a sign-in: whatever the cloud missed meanwhile goes now.
        catchUp.request();
        return home;
    });
    pages.registerPage(QString(route::users), [](AppContext& ctx, QWidget* parent) { return new CustomersPage(ctx, parent); });
    pages.registerPage(QString(route::consoles), [](AppContext& ctx, QWidget* parent) { return new ConsolesPage(ctx, parent); });
    pages.registerPage(QString(route::pausedTime),
                       [&play](AppContext&, QWidget* parent) { return new PausedTimePage(play, parent); });
    pages.registerPage(QString(route::records), [](AppContext& ctx, QWidget* parent) { return new RecordsPage(ctx, parent); });
    pages.registerPage(QString(route::sales), [](AppContext& ctx, QWidget* parent) { return new SalesPage(ctx, parent); });
    pages.registerPage(QString(route::reports), [](AppContext& ctx, QWidget* parent) { return createReportsPage(ctx, parent); });
    pages.registerPage(QString(route::adminSettings), [&freshness, &backups](AppContext& ctx, QWidget* parent) {
        auto* page = new AdminSettingsPage(ctx, &ctx.account(), parent);
        page->followCloudFreshness(freshness);
        page->followBackups(backups);
        return page;
    });
    pages.registerPage(QString(route::settings), [](AppContext& ctx, QWidget* parent) {
        return new SettingsPage(ctx, parent, {}, [&ctx](QWidget* page) {
            checkForUpdate(ctx, page, QCoreApplication::applicationVersion());
        });
    });
    pages.registerPage(QString(route::account), [](AppContext& ctx, QWidget* parent) { return new AccountPage(ctx, parent); });
    // Without the home screen the plays on the consoles still come to their time-ups: they ring,
    // are charged and alert over the sign-in, verification and starting pages.
    pages.registerPage(QString(route::auth), [&play](AppContext& ctx, QWidget* parent) {
        auto* auth = new AuthScreen(ctx, parent);
        new TimeUpWatch(play, auth);
        followCloudReach(ctx, auth);
        return auth;
    });
    pages.registerPage(QString(route::verify), [&play](AppContext& ctx, QWidget* parent) {
        auto* page = new VerificationPage(ctx, parent);
        new TimeUpWatch(play, page);
        return page;
    });
    pages.registerPage(QString(route::starting), [&play](AppContext& ctx, QWidget* parent) {
        auto* page = new StartingPage(ctx, parent);
        new TimeUpWatch(play, page);
        return page;
    });
    pages.registerPage(QString(route::booked),
                       [](AppContext& ctx, QWidget* parent) { return new BookedConsolesPage(ctx, parent); });
    // Nobody signed in: the authentication screen, so that no other page can be reached. Until the
    // kept sign-in is read (just after the window first shows, however long the keyring takes), a
    // page that says so.
    pages.setFirstRoute([](AppContext& ctx) {
        if (ctx.account().currentUid())
            return QString(route::home);
        return QString(ctx.signInResumed() ? route::auth : route::starting);
    });
}
} // namespace

Result<std::unique_ptr<Assembly>> Assembly::create(Options options)
{
    std::unique_ptr<Assembly> app(new Assembly);
    app->m_ctx.reset(new AppContext);
    AppContext& ctx = *app->m_ctx;
    ctx.m_clock = options.clock ? std::move(options.clock) : std::make_unique<SystemClock>();
    // The desktop notifier is set up first, before anything could want to raise a notification.
    ctx.m_notifier = options.notifier ? std::move(options.notifier)
                                      : std::make_unique<DBusDesktopNotifier>(QStringLiteral("Velmo Core"));

    // Folders first: without them there is nowhere to keep settings or data.
    if (options.paths) {
        ctx.m_paths = *options.paths;
    } else {
        auto paths = AppPaths::standard();
        if (!paths)
            return Result<std::unique_ptr<Assembly>>::failure(paths.error());
        ctx.m_paths = *paths;
    }
    ctx.m_paths.makePrivate();
    backup::makeFolderPrivate(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    // Preferences: loaded once; every later read comes from memory.
    ctx.m_prefs = std::make_unique<Preferences>(ctx.m_paths.preferencesPath());
    ctx.m_prefs->load();
    if (!ctx.m_prefs->loadProblem().isEmpty())
        ctx.m_notices << ctx.m_prefs->loadProblem();
    if (Credentials::adminPinUnreadable(*ctx.m_prefs))
        ctx.m_notices << QStringLiteral("The admin PIN stored in %1 cannot be read, so no PIN opens the owner's pages. "
                                        "To reset it, close the program, remove the \"adminPin\" entry from that file, "
                                        "start again and set a new PIN in Admin Settings.")
                             .arg(ctx.m_prefs->filePath());
    ctx.m_encrypted = std::make_unique<EncryptedStore>(*ctx.m_prefs);

    // The database: its file is opened (created, upgraded) at the first query.
    if (const QString problem = moveLegacyDatabase(ctx.m_paths); !problem.isEmpty())
        ctx.m_notices << problem;
    const QString dbPath = ctx.m_paths.databasePath();
    // A file of an older schema is backed up before anything opens it: the first opening (the seed
    // worker's or the desk's) brings it up to date for this version.
    if (const QString problem = BackupService::backUpBeforeUpgrade(dbPath, ctx.m_paths.dataDir, ctx.m_clock->now());
        !problem.isEmpty())
        ctx.m_notices << QStringLiteral("The database %1 could not be backed up before it was brought up to date for "
                                        "this version: %2")
                             .arg(QFileInfo(dbPath).absoluteFilePath(), problem);
    ctx.m_db = std::make_unique<LocalDatabase>(dbPath);
    // A read that fails for a reason of the database is told once per cause in the message bar,
    // rather than leaving a list empty without a word.
    QObject::connect(ctx.m_db.get(), &LocalDatabase::queryFailed, ctx.m_db.get(),
                     [&ctx, told = QSet<QString>()](const QString& error) mutable {
                         if (told.contains(error))
                             return;
                         told.insert(error);
                         ctx.showMessageBar(QStringLiteral("The database %1 could not be read: %2")
                                                .arg(QFileInfo(ctx.db().path()).absoluteFilePath(), error));
                     });

    // Seeding runs on its own thread with its own connection; its failure is not reported and the
    // seed rows then appear after a later start.
    const Clock* clock = ctx.m_clock.get();
    auto seed = [dbPath, clock] {
        LocalDatabase seedDb(dbPath);
        (void)seedDatabase(seedDb, *clock);
    };
    if (options.seedInBackground) {
        ctx.m_seeder.reset(QThread::create(seed));
        ctx.m_seeder->start();
    } else {
        seed();
    }

    // The cloud clients. Nothing is sent or read yet: the keyring is read once the window is up
    // (resumeSignIn); web requests and document calls load their modules with the first one.
    ctx.m_http = options.http ? std::move(options.http) : std::make_unique<DeferredHttpClient>();
    ctx.m_tokens = std::make_unique<TokenStore>(*ctx.m_prefs,
        options.vault ? std::move(options.vault) : std::make_unique<ModuleVault>(), TokenStore::kTimeoutMs);
    ctx.m_auth = std::make_unique<AuthClient>(*ctx.m_http, *ctx.m_clock,
        options.authEndpoints ? std::move(*options.authEndpoints) : AuthEndpoints::fromEnvironment());
    ctx.m_tokens->follow(*ctx.m_auth);
    // Documents: the document module (gRPC) loads with the first call.
    if (options.documents) {
        ctx.m_documents = std::move(options.documents);
    } else {
        DocumentStoreOptions documentOptions;
        documentOptions.idToken = [auth = ctx.m_auth.get()] { return SignedDocumentStore::tokenOf(*auth); };
        ctx.m_documents = std::make_unique<SignedDocumentStore>(
            *ctx.m_auth, std::make_unique<DeferredDocumentStore>(std::move(documentOptions)));
    }
    QObject::connect(ctx.m_tokens.get(), &TokenStore::keyringUnavailable, ctx.m_tokens.get(),
                     [&ctx](const QString& message) { ctx.showMessageBar(message); });
    QObject::connect(ctx.m_auth.get(), &AuthClient::signInEnded, ctx.m_auth.get(), [&ctx](const QString& code) {
        ctx.showMessageBar(QStringLiteral("The cloud sign-in has ended (%1): log out and sign in again to use the cloud. "
                                          "The desk keeps working meanwhile.")
                               .arg(code));
    });

    applyFirstRunDefaults(*ctx.m_prefs, *ctx.m_encrypted);

    ctx.m_alarmPath = ctx.m_prefs->get(pref::audioPath, QString());
    ctx.m_alarmVolume = ctx.m_prefs->get(pref::volume, 1.0);

    // The alarm: volume, loop, then the chosen sound, or the shipped one when that cannot be loaded.
    // Loading a sound loads the media module and starts the media backend, which takes a good part
    // of a second: it happens just after the window is up. A time-up before then rings as soon as
    // the sound is loaded.
    ctx.m_alarm = options.alarm ? std::move(options.alarm) : std::make_unique<DeferredAlarmPlayer>();
    ctx.m_alarm->setVolume(ctx.m_alarmVolume);
    ctx.m_alarm->setLooping(true);
    // Said once a run, in the message bar: every later alarm is silent the same way.
    QObject::connect(
        ctx.m_alarm.get(), &AlarmPlayer::soundUnavailable, ctx.m_alarm.get(), [&ctx](const QString& reason) {
            ctx.showMessageBar(
                QStringLiteral("No sound can be played (%1): the time-up alerts still show, without the alarm.")
                    .arg(reason));
        });
    QTimer::singleShot(kAlarmPreparationDelayMs, ctx.m_alarm.get(),
                       [alarm = ctx.m_alarm.get(), volume = ctx.m_alarmVolume, path = ctx.m_alarmPath,
                        folder = ctx.m_paths.dataDir] {
                           prepareAlarmPlayer(*alarm, volume, path, installDefaultAlarmSound(folder));
                       });

    // The desk prices by the signed-in owner (the authentication client) unless told otherwise.
    ctx.m_account = std::move(options.account);
    // Plays are priced by the owner who last signed in here also while nobody is signed in, so the
    // owner is remembered at every change of the sign-in.
    ctx.m_deskOwner = std::make_unique<DeskOwnerAccount>(ctx.account(), *ctx.m_prefs);
    ctx.m_deskOwner->remember();
    QObject::connect(ctx.m_auth.get(), &AuthClient::sessionChanged, ctx.m_auth.get(),
        [owner = ctx.m_deskOwner.get()] { owner->remember(); });
    auto messenger = std::make_unique<Messenger>(ctx);
    app->m_messenger = messenger.get();
    ctx.m_messages = std::move(messenger);
    ctx.m_dialogs = options.dialogs ? std::move(options.dialogs) : std::make_unique<FileDialogs>();
    ctx.m_connectivity = options.connectivity ? std::move(options.connectivity)
                                              : std::make_unique<HttpConnectivityCheck>(*ctx.m_http);

    // The cloud follows the desk: live writes as the desk changes, and a catch-up of whatever the
    // cloud missed (failed writes, outages, force-frees) once it answers again.
    app->m_freshness = std::make_unique<CloudFreshness>();
    app->m_catchUp = std::make_unique<CloudCatchUp>(ctx, *app->m_freshness);
    if (options.playCloud) {
        app->m_playCloud = std::move(options.playCloud);
    } else {
        auto cloud = std::make_unique<HubCloud>(ctx);
        app->m_catchUp->follow(*cloud);
        app->m_playCloud = std::move(cloud);
    }
    app->m_hub = std::make_unique<HubListener>(ctx);
    app->m_outageNotice = std::make_unique<CloudOutageNotice>(ctx, *app->m_freshness);
    QObject::connect(&ctx.broadcasts(), &Broadcasts::hubListener, app->m_hub.get(),
                     [hub = app->m_hub.get()] { hub->start(); });
    QObject::connect(app->m_hub.get(), &HubListener::answered, app->m_catchUp.get(),
        [catchUp = app->m_catchUp.get(), notice = app->m_outageNotice.get()] {
            notice->answered();
            catchUp->cloudAnswered();
        });
    QObject::connect(app->m_hub.get(), &HubListener::failed, app->m_outageNotice.get(),
        [notice = app->m_outageNotice.get()](const QString& failure) { notice->failed(failure); });
    app->m_play = std::make_unique<PlayServices>(ctx, *app->m_playCloud);
    app->m_playScreens = std::make_unique<PlayScreens>(*app->m_play);
    app->m_backups = std::make_unique<BackupService>(ctx);
    app->m_pages = std::make_unique<PageRegistry>();
    registerPages(
        *app->m_pages, *app->m_playScreens, *app->m_hub, *app->m_catchUp, *app->m_freshness, *app->m_backups);
    return app;
}

Assembly::Assembly() = default;

Assembly::~Assembly()
{
    // The interface goes first: its screens use everything below.
    if (m_ctx)
        delete m_ctx->interfaceRoot();
    m_pages.reset();
    m_backups.reset();
    m_outageNotice.reset();
    m_hub.reset();
    m_playScreens.reset();
    m_play.reset();
    m_playCloud.reset();
    m_catchUp.reset();
    m_freshness.reset();
    m_ctx.reset();
}

} // namespace velmo
