/*
 * Carries the behaviour of the shared context: it forwards messages and notifications to
 * replaceable services, picks which account answers, and tracks the interface that is attached.
 * resumeSignIn() passes the stored session from the token store to the authentication client.
 * Teardown starts with the interface and ends with the services.
 */
#include "AppContext.h"

#include "DeskOwnerAccount.h"
#include "cloud/AuthClient.h"
#include "cloud/DocumentStore.h"
#include "cloud/TokenStore.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "prefs/ConsoleUploadMark.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

namespace velmo {

AppContext::~AppContext()
{
    // The interface goes first: its screens use every service below.
    delete m_root.data();
    // A QThread must not be destroyed while it runs, so the seed worker is awaited before the
    // members go.
    waitForSeeding();
    if (m_prefs)
        m_prefs->flush();
}

ReadWorker& AppContext::reader()
{
    // Needs m_db, whose path the worker is given; later calls return the same worker.
    if (!m_reader)
        m_reader = std::make_unique<ReadWorker>(m_db->path());
    return *m_reader;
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
    m_messages->showToast(ToastKind::Error, context, text);
}

void AppContext::showSuccessToast(QWidget* context, const QString& text)
{
    m_messages->showToast(ToastKind::Success, context, text);
}

void AppContext::showInfoToast(QWidget* context, const QString& text)
{
    m_messages->showToast(ToastKind::Info, context, text);
}

void AppContext::showMessageBar(const QString& text)
{
    if (m_messages) // none yet while the program is being assembled
        m_messages->showMessageBar(text);
}

void AppContext::resumeSignIn(std::function<void()> done)
{
    m_tokens->load(m_auth.get(), [this, done = std::move(done)](std::optional<AuthSession> session) {
        // The client gets the session first, because account() below may ask that same client for
        // the uid.
        m_auth->resume(std::move(session));
        // An upload an earlier version marked belongs to the owner who kept the sign-in, if any.
        const Result<QString> uid = account().currentUid();
        settleUntiedConsoleUpload(*m_prefs, uid ? *uid : QString());
        // Set before `done` runs, so a callback that asks signInResumed() already sees true.
        m_signInResumed = true;
        if (done)
            done();
    });
}

void AppContext::setOnline(bool online)
{
    // Repeated answers stop here: starting from false, the calls true, true, false emit twice, not
    // three times.
    if (m_online == online)
        return;
    m_online = online;
    emit m_broadcasts.onlineChanged(online);
}

const AccountProvider& AppContext::account() const
{
    if (m_account)
        return *m_account;
    return *m_auth;
}

const AccountProvider& AppContext::pricingAccount() const
{
    if (m_deskOwner)
        return *m_deskOwner;
    return account();
}

void AppContext::endProgram(int code)
{
    if (m_endProgram)
        m_endProgram(code);
    else
        QCoreApplication::exit(code);
}

void AppContext::setConnectivityCheck(std::unique_ptr<ConnectivityCheck> check)
{
    m_connectivity = std::move(check);
}

void AppContext::restartApp()
{
    // m_root is a QPointer and turns null when its widget is deleted, so no rebuild starts for an
    // interface that is gone.
    if (m_root && m_restart)
        m_restart();
}

void AppContext::attachInterface(QWidget* root, std::function<void()> restart)
{
    m_root = root;
    m_restart = std::move(restart);
}

void AppContext::detachInterface(QWidget* root)
{
    // A root that has already been replaced may detach late; ignoring it keeps the newer root's
    // attachment.
    if (m_root != root)
        return;
    m_root = nullptr;
    m_navigator = nullptr;
    m_restart = {};
}

void AppContext::waitForSeeding()
{
    if (m_seeder)
        m_seeder->wait();
}

} // namespace velmo
