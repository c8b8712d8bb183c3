#pragma once

#include "AppPaths.h"
#include "Signals.h"
#include "core/AccountProvider.h"
#include "core/Clock.h"
#include "play/AlarmPlayer.h"
#include "play/PlayCloud.h"
#include "net/HttpClient.h"
#include "notify/DesktopNotifier.h"
#include "shell/ConnectivityCheck.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;
class QWidget;

namespace velmo {

class AppRoot;
class PlayServices;
class EncryptedStore;
class LocalDatabase;
class Messenger;
class Navigator;
class PageRegistry;
class Preferences;

// The console bookings customers made in the companion app, as the cloud delivered them: each entry
// holds at least "name" (the customer), "console" and "date"; other fields are carried along.
using BookingList = QList<QVariantMap>;

// The process-wide objects, created by the entry in a fixed order and destroyed in reverse.
// Screens receive the context (or the few services they use) when they are built; tests build a
// context over temporary folders and swap only what the test is not about.
class AppContext {
public:
    struct Options {
        std::unique_ptr<Clock> clock; // the system clock when null
        std::optional<AppPaths> paths; // the platform's folders when unset
        bool seedInBackground = true;  // tests may seed on the calling thread
        std::unique_ptr<DesktopNotifier> notifier;        // the session bus notifier when null
        std::unique_ptr<HttpClient> http;                 // the network module's client when null
        std::unique_ptr<ConnectivityCheck> connectivity; // an HTTP check of the cloud when null
        std::unique_ptr<AlarmPlayer> alarm;               // the media module's player when null
        std::unique_ptr<AccountProvider> account;         // the desk's local account when null
        std::unique_ptr<PlayCloud> playCloud;             // no cloud writes when null
    };

    // Runs the start-up steps that build the services. A failure to find the data folder yields
    // the failure; problems worth telling the user (unreadable settings) are in notices().
    static Result<std::unique_ptr<AppContext>> create(Options options);
    ~AppContext();

    Clock& clock() { return *m_clock; }
    Preferences& prefs() { return *m_prefs; }
    EncryptedStore& encrypted() { return *m_encrypted; }
    LocalDatabase& db() { return *m_db; }
    Signals& broadcasts() { return m_signals; }
    const AppPaths& paths() const { return m_paths; }

    // Start-up's reads for the alarm: the chosen sound file (empty when none) and its volume.
    const QString& alarmPath() const { return m_alarmPath; }
    double alarmVolume() const { return m_alarmVolume; }

    // Messages for the user that start-up collected; each is shown once.
    QStringList takeNotices() { return std::exchange(m_notices, {}); }

    // Waits for the seed worker (tests; the program never needs to).
    void waitForSeeding();

    // Desktop notifications. notifyDesktop() sends one with a fresh identifier and no subtitle;
    // `done` gets the platform's answer (a failure when nothing accepted it) unless `context` went.
    DesktopNotifier& notifier() { return *m_notifier; }
    void setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier);
    void notifyDesktop(const QString& title, const QString& body, QObject* context = nullptr,
                       std::function<void(Status)> done = {});

    // Toasts over the window that holds `context` (a page or dialog; null: the main window), and
    // the message bar at the bottom of the window (dropped while no app root is shown).
    Messenger& messenger() { return *m_messenger; }
    void showErrorToast(QWidget* context, const QString& text);
    void showSuccessToast(QWidget* context, const QString& text);
    void showInfoToast(QWidget* context, const QString& text);
    void showMessageBar(const QString& text);

    // The current console bookings; starts empty.
    BookingList& bookings() { return m_bookings; }

    // Whether the last connectivity check reached the cloud; false until one did.
    bool online() const { return m_online; }
    void setOnline(bool online) { m_online = online; }
    ConnectivityCheck& connectivity() { return *m_connectivity; }
    // The program's web requests (photos, the connectivity check).
    HttpClient& http() { return *m_http; }
    void setConnectivityCheck(std::unique_ptr<ConnectivityCheck> check);

    // The one alarm player, prepared at start-up with the chosen sound (or the default one).
    AlarmPlayer& alarm() { return *m_alarm; }
    // Who is signed in to the hub account (pricing chooses its package names by it).
    const AccountProvider& account() const { return *m_account; }
    // What the play screens share: the play operations, time-up handling, delete windows.
    PlayServices& play() { return *m_playServices; }

    // The pages the navigator can open; each area registers its own.
    PageRegistry& pages() { return *m_pages; }

    // The app root while one is shown, and its navigation stack.
    AppRoot* root() const;
    Navigator* navigator() const;
    // Rebuilds the whole interface from the first page (after a theme change, after time is added).
    void restartApp();
    // Called by the app root itself.
    void attachRoot(AppRoot* root);
    void detachRoot(AppRoot* root);

private:
    AppContext() = default;

    std::unique_ptr<Clock> m_clock;
    AppPaths m_paths;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<EncryptedStore> m_encrypted;
    std::unique_ptr<LocalDatabase> m_db;
    Signals m_signals;
    std::unique_ptr<QThread> m_seeder;
    QString m_alarmPath;
    double m_alarmVolume = 1.0;
    QStringList m_notices;
    std::unique_ptr<Messenger> m_messenger;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<ConnectivityCheck> m_connectivity;
    std::unique_ptr<AlarmPlayer> m_alarm;
    std::unique_ptr<AccountProvider> m_account;
    std::unique_ptr<PlayCloud> m_playCloud;
    // After the services it uses, so it goes before them.
    std::unique_ptr<PlayServices> m_playServices;
    std::unique_ptr<PageRegistry> m_pages;
    BookingList m_bookings;
    bool m_online = false;
    QPointer<AppRoot> m_root;
};

} // namespace velmo
