#pragma once

#include "cloud/AuthEndpoints.h"
#include "cloud/DocumentStore.h"
#include "cloud/SecretVault.h"
#include "context/AppContext.h"
#include "core/Result.h"
#include "play/PlayCloud.h"

#include <memory>
#include <optional>

namespace velmo {

class BackupService;
class CloudCatchUp;
class CloudFreshness;
class CloudOutageNotice;
class Messenger;
class HubListener;
class PageRegistry;
class PlayScreens;
class PlayServices;

// The program put together: the context with its services, play's engine and screens, and every
// page the navigator can open. Built in a fixed order and taken apart in reverse.
class Assembly {
public:
    // What a test or tool may put in place of the real services; each is the real one when null.
    struct Options {
        std::unique_ptr<Clock> clock;                     // the system clock
        std::optional<AppPaths> paths;                    // the platform's folders
        bool seedInBackground = true;                     // tests may seed on the calling thread
        std::unique_ptr<DesktopNotifier> notifier;        // the session bus notifier
        std::unique_ptr<HttpClient> http;                 // the network module's client
        std::unique_ptr<SecretVault> vault;               // the system keyring (keyring module)
        std::optional<AuthEndpoints> authEndpoints;       // the service, or the emulator the environment names
        std::unique_ptr<DocumentStore> documents;         // the document module's store, signed by the sign-in
        std::unique_ptr<ConnectivityCheck> connectivity; // an HTTP check of the cloud
        std::unique_ptr<AlarmPlayer> alarm;               // the media module's player
        std::unique_ptr<AccountProvider> account;         // the sign-in (tests: a fixed account, signed in)
        std::unique_ptr<PlayCloud> playCloud;             // the hub's documents of the signed-in owner
        std::unique_ptr<Dialogs> dialogs;                 // the platform's file dialogs
    };

    // Runs the start-up steps. A failure to find the data folder yields the failure; problems worth
    // telling the user (unreadable settings) are in the context's notices.
    static Result<std::unique_ptr<Assembly>> create(Options options);
    ~Assembly();
    Assembly(const Assembly&) = delete;
    Assembly& operator=(const Assembly&) = delete;

    AppContext& ctx() { return *m_ctx; }
    Messenger& messenger() { return *m_messenger; }
    PlayCloud& playCloud() { return *m_playCloud; }
    PlayServices& play() { return *m_play; }
    PlayScreens& playScreens() { return *m_playScreens; }
    PageRegistry& pages() { return *m_pages; }
    HubListener& hub() { return *m_hub; }
    // Brings the cloud back in line with the desk after lost writes.
    CloudCatchUp& catchUp() { return *m_catchUp; }
    // When the console board and the bookings were last up to date with the cloud.
    CloudFreshness& cloudFreshness() { return *m_freshness; }
    // The automatic backups (started once the window shows) and the worker of every copy.
    BackupService& backups() { return *m_backups; }

private:
    Assembly();

    std::unique_ptr<AppContext> m_ctx;
    Messenger* m_messenger = nullptr; // owned by the context
    std::unique_ptr<PlayCloud> m_playCloud;
    std::unique_ptr<PlayServices> m_play;
    std::unique_ptr<PlayScreens> m_playScreens;
    std::unique_ptr<HubListener> m_hub;
    std::unique_ptr<CloudFreshness> m_freshness;
    std::unique_ptr<CloudCatchUp> m_catchUp;
    std::unique_ptr<CloudOutageNotice> m_outageNotice;
    std::unique_ptr<PageRegistry> m_pages;
    std::unique_ptr<BackupService> m_backups;
};

} // namespace velmo
