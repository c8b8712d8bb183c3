#pragma once

#include "AuthAccount.h"
#include "AuthEndpoints.h"
#include "AuthSession.h"
#include "core/AccountProvider.h"
#include "core/Result.h"
#include "net/HttpClient.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class Clock;

// The hub owner's sign-in: a client of the authentication service's REST interface, over the
// program's web client. Every operation runs without blocking; its `done` runs later on the calling
// thread (never inside the call), unless `context` was destroyed first (a null context binds
// nothing) or the client itself is gone. Failures carry the service's error code ("EMAIL_EXISTS"),
// "Failed host lookup: '<host>'" when there is no network, or a short sentence.
//
// Calls that carry the ID token renew an expired one first, and when the service rejects the token
// they renew it once and try once more. When the service refuses the refresh token for good, the
// session is kept (the owner still works at the desk), calls that need the cloud fail with the
// service's code, and signInEnded() tells the program once that the owner must sign in again.
//
// Owned by the program's context; the token store persists session() after sessionChanged().
class AuthClient final : public QObject, public AccountProvider {
    Q_OBJECT
public:
    // No answer within this time fails a request.
    static constexpr int kTimeoutMs = 20000;
    // An ID token this close to its expiry is renewed before it is used.
    static constexpr int kExpiryMarginSeconds = 60;

    template <class T> using Done = std::function<void(Result<T>)>;
    using StatusDone = std::function<void(Status)>;

    AuthClient(HttpClient& http, const Clock& clock, AuthEndpoints endpoints,
        std::optional<AuthSession> session = std::nullopt, QObject* parent = nullptr);
    ~AuthClient() override;

    // A new account, signed in at once.
    void signUp(const QString& email, const QString& password, QObject* context, Done<AuthAccount> done);
    void signIn(const QString& email, const QString& password, QObject* context, Done<AuthAccount> done);
    void updateDisplayName(const QString& name, QObject* context, StatusDone done);
    // The signed-in account as the service knows it now, with its verified flag.
    void lookup(QObject* context, Done<AuthAccount> done);
    void sendVerificationEmail(QObject* context, StatusDone done);
    // Needs no sign-in.
    void sendPasswordResetEmail(const QString& email, QObject* context, StatusDone done);
    // Trades the refresh token for a new ID token now.
    void refreshIdToken(QObject* context, StatusDone done);
    // Forgets the session; requests still running for it end as signed out.
    void signOut();
    // Takes up the session an earlier run kept (the token store's), or none.
    void resume(std::optional<AuthSession> session);
    // The ID token for a call to another cloud service, renewed first when it has run out: what the
    // document store sends with each call.
    void freshIdToken(QObject* context, Done<QString> done);

    bool isSignedIn() const { return m_session.has_value(); }
    Result<QString> currentUid() const override;
    const std::optional<AuthSession>& session() const { return m_session; }
    const AuthEndpoints& endpoints() const { return m_endpoints; }

signals:
    // After every sign-in, sign-up, token refresh and sign-out.
    void sessionChanged();
    // The service refused the refresh token for good (`code`, e.g. "USER_DISABLED"): the owner has
    // to log out and sign in again. Once per session.
    void signInEnded(const QString& code);

private:
    struct TokenCall;
    using JsonDone = std::function<void(Result<QJsonObject>)>;

    static constexpr qint64 kMaxAnswerBytes = 1 << 20;

    HttpClient::Handle post(const QUrl& url, const QByteArray& contentType, const QByteArray& body, JsonDone done);
    HttpClient::Handle postJson(const QUrl& url, const QJsonObject& body, JsonDone done);
    void signInWith(const QString& method, const QJsonObject& body, QObject* context, Done<AuthAccount> done);
    void callWithToken(const QString& method, QJsonObject body, QObject* context, JsonDone done);
    void runTokenCall(const std::shared_ptr<TokenCall>& call);
    void refresh(StatusDone done);
    void finishRefresh(const Status& status);
    void startSession(std::optional<AuthSession> session);
    bool idTokenExpired() const;
    QDateTime now() const;

    HttpClient& m_http;
    const Clock& m_clock;
    AuthEndpoints m_endpoints;
    std::optional<AuthSession> m_session;
    // Counts sessions, so that an answer for an earlier one is not applied to the current one.
    quint64 m_generation = 0;
    // The code of a refresh refused for good; empty while the session can still be renewed.
    QString m_endedCode;
    std::vector<StatusDone> m_refreshWaiters;
    HttpClient::Handle m_refreshRequest = 0;
    bool m_refreshing = false;
};

} // namespace velmo
