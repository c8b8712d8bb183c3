/*
 * Carries the hub owner's sign-in, sign-up, e-mail verification and log-out through chains of
 * asynchronous calls, each step started in the callback of the one before. The answer leaves
 * through `done` as a Status or an outcome struct, and the two view functions turn failure codes
 * into what the screens show. The names of owner and hub are kept in the preferences on the way,
 * where pages and later steps read them. An Owner tells, between steps, whether the asking object
 * still exists. Both log-outs share one ending, which quits the program only after the stored
 * sign-in has been removed.
 */
#include "AccountOperations.h"

#include "cloud/AuthClient.h"
#include "cloud/DocumentStore.h"
#include "cloud/TokenStore.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "hub/HubCompletion.h"
#include "hub/HubDirectory.h"
#include "prefs/ConsoleUploadMark.h"
#include "prefs/Preferences.h"

#include <QPointer>
#include <QTimer>

namespace velmo {

namespace {

// The object a chain of calls answers for: each step goes on only while it is there (no object
// binds nothing, like the clients' own `context`).
class Owner {
public:
    explicit Owner(QObject* context) : m_guard(context), m_bound(context != nullptr) { }
    // A null context and a destroyed one both make get() return null, so m_bound remembers which
    // it was. Without this check a chain whose page has closed would pass null on and continue as
    // if it had never been tied to a page.
    bool gone() const { return m_bound && !m_guard; }
    QObject* get() const { return m_guard.data(); }

private:
    QPointer<QObject> m_guard;
    bool m_bound;
};

// The failure's text is the service's error code when the service refused.
AuthFailureView emailError(QString text, bool clear = false)
{
    AuthFailureView view;
    view.emailError = std::move(text);
    view.clearEmail = clear;
    return view;
}

AuthFailureView passwordError(QString text, bool clear = false)
{
    AuthFailureView view;
    view.passwordError = std::move(text);
    view.clearPassword = clear;
    return view;
}

AuthFailureView toast(const QString& failure)
{
    AuthFailureView view;
    view.toast = failure;
    return view;
}

} // namespace

QString logOutText(bool online)
{
    return online ? QStringLiteral("Log Out") : QStringLiteral("Unable to Log Out\nConnect To Internet");
}

AuthFailureView signInFailureView(const QString& failure)
{
    // Codes are compared whole; any other text falls through to the toast as it stands. A `true`
    // also empties the field: INVALID_EMAIL sets both the text and clearEmail, MISSING_EMAIL the
    // text alone.
    if (failure == QLatin1String("INVALID_EMAIL"))
        return emailError(QStringLiteral("Invalid Email Format"), true);
    if (failure == QLatin1String("MISSING_EMAIL"))
        return emailError(QStringLiteral("Email not provided"));
    if (failure == QLatin1String("EMAIL_NOT_FOUND"))
        return emailError(QStringLiteral("Invalid Email"));
    if (failure == QLatin1String("WEAK_PASSWORD"))
        return passwordError(QStringLiteral("Weak Password"), true);
    if (failure == QLatin1String("MISSING_PASSWORD"))
        return passwordError(QStringLiteral("Missing Password"));
    // Newer projects answer a wrong address or password with one code for both: an attendant
    // cannot read the code.
    if (failure == QLatin1String("INVALID_LOGIN_CREDENTIALS") || failure == QLatin1String("INVALID_PASSWORD"))
        return passwordError(QStringLiteral("Invalid Email or Password"));
    return toast(failure);
}

AuthFailureView signUpFailureView(const QString& failure, const QString& authHost)
{
    if (failure == kMissingHubName) {
        AuthFailureView view;
        view.hubNameError = QStringLiteral("Hub Name not provided");
        return view;
    }
    // The whole text has to match, quotes and host included; a failed look-up of another host ends
    // in the toast.
    if (failure == QStringLiteral("Failed host lookup: '%1'").arg(authHost)) {
        AuthFailureView view;
        view.silent = true;
        return view;
    }
    if (failure == QLatin1String("INVALID_EMAIL"))
        return emailError(QStringLiteral("Invalid Email"), true);
    if (failure == QLatin1String("MISSING_EMAIL"))
        return emailError(QStringLiteral("Email not provided"));
    if (failure == QLatin1String("EMAIL_EXISTS"))
        return emailError(QStringLiteral("Email already taken"));
    if (failure == QLatin1String("WEAK_PASSWORD"))
        return passwordError(QStringLiteral("Weak Password"), true);
    if (failure == QLatin1String("MISSING_PASSWORD"))
        return passwordError(QStringLiteral("Missing Password"));
    return toast(failure);
}

// Removing the preference matters when a desk changes owners: the name of the one before would
// otherwise still be greeted.
void AccountOperations::keepName(const AuthAccount& account)
{
    // An account without a name has no `name`: the pages then greet with the e-mail address.
    if (account.displayName && !account.displayName->isEmpty())
        m_ctx.prefs().set(pref::name, *account.displayName);
    else
        m_ctx.prefs().remove(pref::name);
}

void AccountOperations::logIn(const QString& email, const QString& password, QObject* context,
                              std::function<void(Status)> done)
{
    // signUp() trims the password too. If only one of them did, a password typed with a trailing
    // space could be registered and then not accepted.
    m_ctx.auth().signIn(email.trimmed(), password.trimmed(), context,
                        [this, done = std::move(done)](Result<AuthAccount> account) {
                            if (!account)
                                return done(Status::failure(account.error()));
                            // The name is stored before `done` runs, because `done` may open a
                            // page that greets with it and may close the screen holding this
                            // object.
                            keepName(*account);
                            completeHubInBackground(m_ctx);
                            done(Status());
                        });
}

void AccountOperations::sendPasswordReset(const QString& email, QObject* context, std::function<void(Status)> done)
{
    m_ctx.auth().sendPasswordResetEmail(email.trimmed(), context, std::move(done));
}

void AccountOperations::signUp(const SignUpForm& form, QObject* context, std::function<void(SignUpOutcome)> done)
{
    AuthClient& auth = m_ctx.auth();
    const Owner owner(context);
    if (form.hubName.trimmed().isEmpty()) {
        // Refused like the service refuses a missing address, later and before any account exists.
        QTimer::singleShot(0, &auth, [owner, done = std::move(done)] {
            // The timer is bound to the authentication client, not to the page, so the page has to
            // be checked by hand.
            if (owner.gone())
                return;
            SignUpOutcome outcome;
            outcome.refused = true;
            outcome.failure = QString(kMissingHubName);
            done(outcome);
        });
        return;
    }
    auth.signUp(form.email.trimmed(), form.password.trimmed(), context,
                [this, form, owner, done = std::move(done)](Result<AuthAccount> created) mutable {
        if (!created) {
            SignUpOutcome outcome;
            outcome.refused = true;
            outcome.failure = created.error();
            return done(outcome);
        }
        // Leaves `ok` and `refused` both false: the account exists by now, so the screen must not
        // treat this as a rejected form.
        auto stop = [done](const QString& failure) {
            SignUpOutcome outcome;
            outcome.failure = failure;
            done(outcome);
        };
        // Kept at once: should a later step fail, the next sign-in or start completes the hub's
        // documents under this name.
        m_ctx.prefs().set(pref::hubName, form.hubName.trimmed());
        if (owner.gone())
            return;
        m_ctx.auth().updateDisplayName(form.fullName.trimmed(), owner.get(),
                                       [this, form, owner, done, stop](Status named) {
            if (!named)
                return stop(named.error());
            if (owner.gone())
                return;
            // The sign-up answer dates from before the account was named; this look-up fetches it
            // again, for keepName() and the owner document.
            m_ctx.auth().lookup(owner.get(), [this, form, owner, done, stop](Result<AuthAccount> account) {
                if (!account)
                    return stop(account.error());
                keepName(*account);
                // writeOwnerAndHub() takes the hub document's name from this preference, not from
                // the form.
                m_ctx.prefs().set(pref::hubName, form.hubName.trimmed());
                if (owner.gone())
                    return;
                writeOwnerAndHub(*account, form, owner.get(), done);
            });
        });
    });
}

void AccountOperations::writeOwnerAndHub(const AuthAccount& account, const SignUpForm& form, QObject* context,
                                         std::function<void(SignUpOutcome)> done)
{
    DocumentFields document;
    // An account without a name is stored with an empty string, one without a photo with an
    // explicit null, so both fields are present either way.
    document.insert(QStringLiteral("id"), account.uid);
    document.insert(QStringLiteral("name"), account.displayName.value_or(QString()));
    document.insert(QStringLiteral("hubName"), form.hubName.trimmed());
    document.insert(QStringLiteral("photoUrl"),
                 account.photoUrl ? DocumentValue(*account.photoUrl) : DocumentValue(nullptr));
    document.insert(QStringLiteral("phoneNumber"), form.phoneNumber.trimmed());
    document.insert(QStringLiteral("email"), account.email);
    document.insert(QStringLiteral("createdDate"), m_ctx.clock().now().toQDateTime().toUTC());
    document.insert(QStringLiteral("tester"), false);
    const QString uid = account.uid;
    const Owner owner(context);
    // The hub document is written whether or not the owner document was.
    m_ctx.documents().replace(QStringLiteral("adminUser/") + uid, document, context,
                              [this, uid, owner, done](Status) {
        if (owner.gone())
            return;
        const QString hubName = m_ctx.prefs().get(pref::hubName, QString());
        m_ctx.documents().merge(QStringLiteral("hub/") + uid, {{QStringLiteral("hubName"), hubName}}, owner.get(),
                                [this, uid, hubName, done](Status written) {
            // Of the writes made here only this one decides the outcome; when it fails the
            // directory is not tried.
            if (!written) {
                SignUpOutcome outcome;
                outcome.failure = written.error();
                return done(outcome);
            }
            // The directory is a courtesy to customers looking for hubs: its failure does not
            // hold up the desk.
            enterHubDirectory(m_ctx, uid, hubName, nullptr, [](Status entered) {
                if (!entered)
                    qWarning("The hub was not entered into the hub directory: %s", qPrintable(entered.error()));
            });
            // Reported without waiting for the directory. That call has no context, since `done`
            // may close the page while it is still under way.
            SignUpOutcome outcome;
            outcome.ok = true;
            done(outcome);
        });
    });
}

void AccountOperations::checkVerification(QObject* context, std::function<void(VerificationOutcome)> done)
{
    const Owner owner(context);
    // The look-up comes first because the address may have been verified since the last press, and
    // then no further e-mail is sent. A failed look-up takes the same way as an unverified
    // account, and the outcome then tells how the sending went.
    m_ctx.auth().lookup(context, [this, owner, done](Result<AuthAccount> account) {
        VerificationOutcome outcome;
        if (account && account->emailVerified) {
            outcome.verified = true;
            return done(outcome);
        }
        if (owner.gone())
            return;
        m_ctx.auth().sendVerificationEmail(owner.get(), [done](Status sent) {
            VerificationOutcome answer;
            answer.sent = sent.ok();
            if (!sent)
                answer.failure = sent.error();
            done(answer);
        });
    });
}

void AccountOperations::needsVerification(QObject* context, std::function<void(bool)> done)
{
    // With nobody signed in `done` is not called at all, so a caller must not wait for it.
    if (!m_ctx.auth().isSignedIn())
        return;
    m_ctx.auth().lookup(context, [done](Result<AuthAccount> account) { done(account && !account->emailVerified); });
}

void AccountOperations::logOut(QObject* context, std::function<void(QString)> notRemoved)
{
    // The steps after this call do not wait for the keyring, so the name and the online customers
    // go even when the stored sign-in cannot be removed.
    signOutAndEnd(context, std::move(notRemoved));
    m_ctx.prefs().remove(pref::name);
    m_ctx.prefs().set(pref::localUser, true);
    if (auto removed = m_ctx.db().remove(QStringLiteral("online_user"), {}); !removed)
        qWarning("The online customers were not removed at log-out: %s", qPrintable(removed.error()));
}

void AccountOperations::logOutUnverified(QObject* context, std::function<void(QString)> notRemoved)
{
    signOutAndEnd(context, std::move(notRemoved));
}

void AccountOperations::signOutAndEnd(QObject* context, std::function<void(QString)> notRemoved)
{
    // A console upload an earlier version marked for nobody in particular belongs to this owner.
    if (const Result<QString> uid = m_ctx.account().currentUid())
        settleUntiedConsoleUpload(m_ctx.prefs(), *uid);

    // The program ends once both the second has passed and the keyring has let go of the sign-in.
    // Both are bound to process-wide objects: the page that asked may go first.
    struct Ending {
        bool delayOver = false;
        bool removed = false;
    };
    // Shared by the two callbacks below; whichever comes second ends the program. If the keyring
    // answers after 300 ms, the timer ends it at 1000 ms. If it answers after 1400 ms, the timer
    // finds `removed` false and does nothing, and the keyring's callback ends it.
    auto ending = std::make_shared<Ending>();
    // Captured in place of `this`: a page that holds the operations object as a member takes it
    // along when it closes, and the ending must still happen.
    AppContext* ctx = &m_ctx;
    const Owner owner(context);
    m_ctx.tokens().clear(&m_ctx.tokens(), [ctx, ending, owner, notRemoved = std::move(notRemoved)](Status removed) {
        if (!removed) {
            // `removed` stays false on this path, so the timer does not end the program either.
            // The warning is logged even when the page is gone; the callback is skipped then.
            const QString text = QStringLiteral("The sign-in could not be removed from the system keyring (%1). "
                                                "The desk stays signed out until the program ends, but the next "
                                                "start signs in again.")
                                     .arg(removed.error());
            qWarning("%s", qPrintable(text));
            if (notRemoved && !owner.gone())
                notRemoved(text);
            return;
        }
        ending->removed = true;
        if (ending->delayOver)
            ctx->endProgram(0);
    });
    m_ctx.auth().signOut();
    QTimer::singleShot(kEndDelayMs, &m_ctx.auth(), [ctx, ending] {
        ending->delayOver = true;
        if (ending->removed)
            ctx->endProgram(0);
    });
}

} // namespace velmo
