#pragma once

#include "cloud/AuthAccount.h"
#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmo {

class AppContext;

// What a failed sign-in or sign-up shows: texts under the e-mail and password fields (and which of
// the two fields it empties), or an error toast, or nothing at all.
struct AuthFailureView {
    QString emailError;
    QString passwordError;
    bool clearEmail = false;
    bool clearPassword = false;
    QString toast;
    bool silent = false;
    QString hubNameError; // sign-up only

    bool operator==(const AuthFailureView&) const = default;
};

// The log-out button's text: while the cloud cannot be reached, why log-out is not offered.
QString logOutText(bool online);

// The views of a failure of "Log In" and of "Sign Up". `authHost` is the authentication service's
// host: without a network sign-up shows nothing. A sign-up refused before anything was sent for a
// missing hub name fails with kMissingHubName.
inline constexpr QLatin1StringView kMissingHubName {"MISSING_HUB_NAME"};
AuthFailureView signInFailureView(const QString& failure);
AuthFailureView signUpFailureView(const QString& failure, const QString& authHost);

// What the owner typed on the sign-up page.
struct SignUpForm {
    QString fullName;
    QString email;
    QString hubName;
    QString phoneNumber;
    QString password;
};

// How a sign-up ended: created and stored (ok), refused by the service before any account existed
// (`refused`, the service's code), or stopped after the account was made (`failure`).
struct SignUpOutcome {
    bool ok = false;
    bool refused = false;
    QString failure;
};

// How the verification button ended: the account is verified, or a verification e-mail went out,
// or the failure's text.
struct VerificationOutcome {
    bool verified = false;
    bool sent = false;
    QString failure;
};

// The hub owner's account operations, below the screens: they call the authentication client and
// the document store, keep the preferences that belong to the account, and end the program at
// log-out. Answers arrive later on the calling thread unless `context` is gone by then.
class AccountOperations {
public:
    // Log-out ends the program this long after the sign-out.
    static constexpr int kEndDelayMs = 1000;

    explicit AccountOperations(AppContext& ctx) : m_ctx(ctx) { }

    // Signs in with the trimmed texts and keeps the account's display name as `name` (removed when
    // the account has none). Then, in the background, completes the hub's cloud documents (a
    // sign-up that stopped half-way leaves them unfinished).
    void logIn(const QString& email, const QString& password, QObject* context, std::function<void(Status)> done);
    void sendPasswordReset(const QString& email, QObject* context, std::function<void(Status)> done);
    // Creates the account, names it, keeps `name` and `hubName`, writes the owner and hub documents
    // and enters the hub into the hub directory (whose failure does not stop the sign-up). A hub
    // name that is empty once trimmed is refused before anything is sent: every document of the hub
    // is keyed by it.
    void signUp(const SignUpForm& form, QObject* context, std::function<void(SignUpOutcome)> done);
    // Looks the account up; an unverified one gets a verification e-mail.
    void checkVerification(QObject* context, std::function<void(VerificationOutcome)> done);
    // Whether the signed-in account still has to verify its e-mail address: `done(true)` only when
    // the service says so (a failed look-up answers false).
    void needsVerification(QObject* context, std::function<void(bool)> done);
    // Log-out from the account page: sign out, forget the owner's name, mark the desk local, empty
    // the online customers, and end the program with code 0 a second later, once the sign-in is
    // removed from the keyring. When it cannot be removed the program does not end (the next start
    // would sign in again): `notRemoved` gets the text that says so, and the desk stays signed out
    // for this run.
    void logOut(QObject* context, std::function<void(QString)> notRemoved);
    // Log-out from the verification page: sign out and end the program the same way.
    void logOutUnverified(QObject* context, std::function<void(QString)> notRemoved);

private:
    void keepName(const AuthAccount& account);
    void writeOwnerAndHub(const AuthAccount& account, const SignUpForm& form, QObject* context,
                          std::function<void(SignUpOutcome)> done);
    void signOutAndEnd(QObject* context, std::function<void(QString)> notRemoved);

    AppContext& m_ctx;
};

} // namespace velmo
