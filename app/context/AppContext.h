#pragma once

#include "AppPaths.h"
#include "Broadcasts.h"
#include "DesktopNotifier.h"
#include "Dialogs.h"
#include "UserMessages.h"
#include "cloud/DocumentValue.h"
#include "core/AccountProvider.h"
#include "core/Clock.h"
#include "media/AlarmPlayer.h"
#include "net/ConnectivityCheck.h"
#include "net/HttpClient.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QThread;

namespace velmo {

class AuthClient;
class DeskOwnerAccount;
class DocumentStore;
class EncryptedStore;
class LocalDatabase;
class ReadWorker;
class Navigator;
class Preferences;
class TokenStore;

// The console bookings customers made in the companion app, as the cloud delivered them: each entry
// is a map holding "name" (the customer), "console" and "date" (a timestamp) when the app wrote it.
// Entries are kept whole, whatever they hold, so that the desk can name exactly the one it deletes.
using BookingList = QList<DocumentValue>;

// The process-wide objects. The start-up assembly creates them in a fixed order and they are
// destroyed in reverse. Screens receive the context (or the few services they use) when they are
// built; tests build one over temporary folders and swap only what the test is not about.
class AppContext {
public:
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Clock& clock() { return *m_clock; }
    Preferences& prefs() { return *m_prefs; }
    EncryptedStore& encrypted() { return *m_encrypted; }
    LocalDatabase& db() { return *m_db; }
    // The database's reading connection on a thread of its own, for long selects; started with
    // its first use.
    ReadWorker& reader();
    Broadcasts& broadcasts() { return m_broadcasts; }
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
    // the message bar at the bottom of the window (dropped while no interface is shown).
    UserMessages& messages() { return *m_messages; }
    void showErrorToast(QWidget* context, const QString& text);
    void showSuccessToast(QWidget* context, const QString& text);
    void showInfoToast(QWidget* context, const QString& text);
    void showMessageBar(const QString& text);

    // The platform's file pickers (tests answer them in advance).
    Dialogs& dialogs() { return *m_dialogs; }

    // The current console bookings; starts empty. The hub's code replaces it (and tells it through
    // Broadcasts::bookingsChanged).
    BookingList& bookings() { return m_bookings; }

    // Whether the last connectivity check reached the cloud; false until one did.
    bool online() const { return m_online; }
    void setOnline(bool online);
    ConnectivityCheck& connectivity() { return *m_connectivity; }
    void setConnectivityCheck(std::unique_ptr<ConnectivityCheck> check);
    // The program's web requests (photos, the connectivity check).
    HttpClient& http() { return *m_http; }

    // The one alarm player, prepared at start-up with the chosen sound (or the default one).
    AlarmPlayer& alarm() { return *m_alarm; }
    // Who is signed in to the hub account (pricing chooses its package names by it, the cloud writes
    // use its uid): the authentication client, unless the assembly was given another.
    const AccountProvider& account() const;
    // Who the desk prices its plays by: the signed-in owner, or while nobody is signed in the owner
    // who last signed in here.
    const AccountProvider& pricingAccount() const;
    // Ends the program with `code` (log-out does); tests put a recorder in its place.
    void endProgram(int code);
    void setProgramEnd(std::function<void(int)> end) { m_endProgram = std::move(end); }

    // The hub owner's sign-in (the one authentication client of the program) and the store that
    // keeps its session between runs in the system keyring.
    AuthClient& auth() { return *m_auth; }
    TokenStore& tokens() { return *m_tokens; }
    // The cloud document database; every call carries the sign-in's current ID token.
    DocumentStore& documents() { return *m_documents; }
    // Reads the session an earlier run kept and signs the authentication client in with it. Start-up
    // calls it once the window is up (the keyring is loaded then); `done` runs when it is settled.
    void resumeSignIn(std::function<void()> done = {});
    // Whether resumeSignIn() has settled: until then, signed out means "not known yet".
    bool signInResumed() const { return m_signInResumed; }

    // The interface while one is shown: its root widget (null while none is), the navigation stack
    // of its current build, and the rebuild of the whole interface from the first page (after a
    // theme change, after time is added). The shell's root attaches itself.
    QWidget* interfaceRoot() const { return m_root; }
    Navigator* navigator() const { return m_root ? m_navigator : nullptr; }
    void restartApp();
    void attachInterface(QWidget* root, std::function<void()> restart);
    void setNavigator(Navigator* navigator) { m_navigator = navigator; }
    void detachInterface(QWidget* root);

private:
    friend class Assembly;
    AppContext() = default;

    std::unique_ptr<Clock> m_clock;
    AppPaths m_paths;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<EncryptedStore> m_encrypted;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<ReadWorker> m_reader;
    Broadcasts m_broadcasts;
    std::unique_ptr<QThread> m_seeder;
    QString m_alarmPath;
    double m_alarmVolume = 1.0;
    QStringList m_notices;
    std::unique_ptr<AlarmPlayer> m_alarm;
    std::unique_ptr<AccountProvider> m_account;
    std::unique_ptr<DeskOwnerAccount> m_deskOwner;
    std::unique_ptr<UserMessages> m_messages;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<ConnectivityCheck> m_connectivity;
    std::unique_ptr<TokenStore> m_tokens;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<DocumentStore> m_documents;
    bool m_signInResumed = false;
    BookingList m_bookings;
    bool m_online = false;
    QPointer<QWidget> m_root;
    Navigator* m_navigator = nullptr;
    std::function<void()> m_restart;
    std::function<void(int)> m_endProgram;
};

} // namespace velmo
