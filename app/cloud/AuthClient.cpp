/*
 * Keeps one signed-in session and makes the authentication service's calls for it. Calls that need
 * no ID token are posted directly; the others go through callWithToken() and runTokenCall(), which
 * may pass through refresh() and come back to send the request. At most one refresh runs at a
 * time, and callers arriving meanwhile join its list of waiters. Replacing the session raises
 * m_generation, and callbacks that belong to a session compare it with the value they captured, so
 * a late answer cannot touch its successor. Once a refresh is refused for good, m_endedCode makes
 * token calls fail early until startSession() clears it.
 */
#include "AuthClient.h"

#include "AuthAnswers.h"
#include "core/Clock.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace velmo {

namespace {

// Stands both for having no session and for a session replaced while the call was waiting.
const QString kSignedOut = QStringLiteral("User signed out");

// The service rejected the ID token a call carried: a new one may still be had.
bool idTokenRejected(const QString& code)
{
    // TOKEN_EXPIRED is also listed in refusedForGood(): answering an account call it concerns the
    // ID token, answering the token exchange it concerns the refresh token. Each function must
    // therefore be used only on answers of its own kind.
    return code == QLatin1String("INVALID_ID_TOKEN") || code == QLatin1String("TOKEN_EXPIRED");
}

// The service will never renew this session's tokens: the owner has to sign in again.
bool refusedForGood(const QString& code)
{
    return code == QLatin1String("INVALID_REFRESH_TOKEN") || code == QLatin1String("TOKEN_EXPIRED")
        || code == QLatin1String("USER_NOT_FOUND") || code == QLatin1String("USER_DISABLED")
        || code == QLatin1String("MISSING_REFRESH_TOKEN");
}

// `done`, made to run only while `context` lives (a null context binds nothing).
template <class Value> std::function<void(Value)> bound(QObject* context, std::function<void(Value)> done)
{
    // A QPointer is null both for a destroyed context and for one that was never given, so isBound
    // records which case applies.
    return [guard = QPointer<QObject>(context), isBound = context != nullptr, done = std::move(done)](Value value) {
        if ((guard || !isBound) && done)
            done(std::move(value));
    };
}

} // namespace

// A call that carries the ID token, kept while it waits for a renewed one.
struct AuthClient::TokenCall {
    // Shared by the callbacks of both attempts, so that `renewed` set before the first is still
    // seen by the second. `generation` is the session the call was made for.
    QString method;
    QJsonObject body;
    JsonDone done;
    quint64 generation = 0;
    bool renewed = false;
};

AuthClient::AuthClient(
    HttpClient& http, const Clock& clock, AuthEndpoints endpoints, std::optional<AuthSession> session, QObject* parent)
    : QObject(parent), m_http(http), m_clock(clock), m_endpoints(std::move(endpoints)), m_session(std::move(session))
{
    // A session without a uid names no account and counts as signed out; resume() applies the same
    // rule.
    if (m_session && m_session->uid.isEmpty())
        m_session.reset();
}

AuthClient::~AuthClient()
{
    if (m_refreshing)
        m_http.cancel(m_refreshRequest);
}

void AuthClient::signUp(const QString& email, const QString& password, QObject* context, Done<AuthAccount> done)
{
    signInWith(QStringLiteral("signUp"),
        {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
            {QStringLiteral("returnSecureToken"), true}},
        context, std::move(done));
}

void AuthClient::signIn(const QString& email, const QString& password, QObject* context, Done<AuthAccount> done)
{
    signInWith(QStringLiteral("signInWithPassword"),
        {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
            {QStringLiteral("returnSecureToken"), true}},
        context, std::move(done));
}

void AuthClient::signInWith(const QString& method, const QJsonObject& body, QObject* context, Done<AuthAccount> done)
{
    // The session is started before `finish` runs, so sessionChanged() comes first and the
    // callback can already make token calls. A failed answer or an unusable session leaves the
    // current one in place.
    postJson(m_endpoints.accounts(method), body,
        [this, finish = bound(context, std::move(done))](Result<QJsonObject> answer) {
            if (!answer)
                return finish(Result<AuthAccount>::failure(answer.error()));
            Result<AuthSession> session = authanswers::signInSession(*answer, now());
            if (!session)
                return finish(Result<AuthAccount>::failure(session.error()));
            startSession(std::move(session).value());
            finish(authanswers::signInAccount(*answer));
        });
}

void AuthClient::updateDisplayName(const QString& name, QObject* context, StatusDone done)
{
    // With returnSecureToken false the call asks for no new tokens, and the answer is reduced to a
    // status, so the session stays as it is.
    callWithToken(QStringLiteral("update"),
        {{QStringLiteral("displayName"), name}, {QStringLiteral("returnSecureToken"), false}}, context,
        [done = std::move(done)](Result<QJsonObject> answer) { done(Status::of(answer)); });
}

void AuthClient::lookup(QObject* context, Done<AuthAccount> done)
{
    // The body starts empty because runTokenCall() adds the ID token, which tells the service
    // whose account to look up.
    callWithToken(QStringLiteral("lookup"), {}, context, [done = std::move(done)](Result<QJsonObject> answer) {
        done(answer ? authanswers::lookedUpAccount(*answer) : Result<AuthAccount>::failure(answer.error()));
    });
}

void AuthClient::sendVerificationEmail(QObject* context, StatusDone done)
{
    callWithToken(QStringLiteral("sendOobCode"), {{QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL")}},
        context, [done = std::move(done)](Result<QJsonObject> answer) { done(Status::of(answer)); });
}

void AuthClient::sendPasswordResetEmail(const QString& email, QObject* context, StatusDone done)
{
    // Goes past callWithToken() because the owner may be signed out; a change of session therefore
    // does not affect it.
    postJson(m_endpoints.accounts(QStringLiteral("sendOobCode")),
        {{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")}, {QStringLiteral("email"), email}},
        [finish = bound(context, std::move(done))](Result<QJsonObject> answer) { finish(Status::of(answer)); });
}

void AuthClient::refreshIdToken(QObject* context, StatusDone done)
{
    // Does not look at the expiry: a token that is still good is renewed too, unless a refresh is
    // already under way, which is then joined.
    refresh(bound(context, std::move(done)));
}

void AuthClient::signOut()
{
    startSession(std::nullopt);
}

void AuthClient::resume(std::optional<AuthSession> session)
{
    if (session && session->uid.isEmpty())
        session.reset();
    startSession(std::move(session));
}

void AuthClient::freshIdToken(QObject* context, Done<QString> done)
{
    // Without a session, after a final refusal or with a usable token, the answer comes from a
    // zero timer; otherwise it waits for a refresh.
    auto finish = bound(context, std::move(done));
    if (!m_session || !m_endedCode.isEmpty() || !idTokenExpired()) {
        // Answered a moment later, like every other call.
        QTimer::singleShot(0, this, [this, finish, generation = m_generation] {
            // Checked when the timer fires, since the session may have been replaced or refused
            // after the call. The token is also read only now, so a refresh finished in between
            // supplies the newer one.
            if (generation != m_generation || !m_session)
                return finish(Result<QString>::failure(kSignedOut));
            if (!m_endedCode.isEmpty())
                return finish(Result<QString>::failure(m_endedCode));
            finish(m_session->idToken);
        });
        return;
    }
    refresh([this, finish](const Status& status) {
        if (!status)
            return finish(Result<QString>::failure(status.error()));
        // A waiter served earlier in the same round may have signed out, so success alone does not
        // prove there is still a session.
        if (!m_session)
            return finish(Result<QString>::failure(kSignedOut));
        finish(m_session->idToken);
    });
}

Result<QString> AuthClient::currentUid() const
{
    // Still answers after a refused refresh, because m_endedCode does not remove the session.
    if (!m_session)
        return Result<QString>::failure(kSignedOut);
    return m_session->uid;
}

// A new session (or none): whatever was under way for the old one ends as signed out.
void AuthClient::startSession(std::optional<AuthSession> session)
{
    // The old refresh must be dropped and m_refreshing cleared here; otherwise a refresh for the
    // new session would queue behind a request whose answer is ignored.
    if (m_refreshing)
        m_http.cancel(m_refreshRequest);
    m_refreshing = false;
    m_refreshRequest = 0;
    // The waiters are moved out and answered from the event loop, so none of them runs inside
    // signOut() or resume(), and a refresh for the new session starts with an empty list.
    if (!m_refreshWaiters.empty())
        QTimer::singleShot(0, this, [waiters = std::exchange(m_refreshWaiters, {})] {
            for (const StatusDone& waiter : waiters)
                waiter(Status::failure(kSignedOut));
        });
    // Session, generation and ended code all change before the signal, so its slots see a
    // consistent state. The signal is sent even when the new session equals the old one.
    m_session = std::move(session);
    ++m_generation;
    m_endedCode.clear();
    emit sessionChanged();
}

void AuthClient::callWithToken(const QString& method, QJsonObject body, QObject* context, JsonDone done)
{
    auto call = std::make_shared<TokenCall>(
        TokenCall {method, std::move(body), bound(context, std::move(done)), m_generation, false});
    if (!m_session || !m_endedCode.isEmpty()) {
        // Answered a moment later, like every other call.
        QTimer::singleShot(0, this,
            [call, error = m_session ? m_endedCode : kSignedOut] { call->done(Result<QJsonObject>::failure(error)); });
        return;
    }
    runTokenCall(call);
}

void AuthClient::runTokenCall(const std::shared_ptr<TokenCall>& call)
{
    // Runs again after a renewal, when the session may have changed, so the conditions are tested
    // on each pass.
    if (call->generation != m_generation || !m_session)
        return call->done(Result<QJsonObject>::failure(kSignedOut));
    if (!m_endedCode.isEmpty())
        return call->done(Result<QJsonObject>::failure(m_endedCode));
    // Renewed at most once per call: before it when the token has run out, or after the service
    // rejected it.
    const auto renewThenRun = [this, call] {
        // Set before refresh() so the second pass skips the expiry test and cannot loop. Example:
        // an expired token is renewed and sent; if the service then answers INVALID_ID_TOKEN, the
        // caller gets that error instead of a second renewal.
        call->renewed = true;
        refresh([this, call](const Status& status) {
            if (!status)
                return call->done(Result<QJsonObject>::failure(status.error()));
            runTokenCall(call);
        });
    };
    if (!call->renewed && idTokenExpired())
        return renewThenRun();
    // The token goes into a copy, and the second attempt takes the renewed one from m_session.
    QJsonObject body = call->body;
    body.insert(QStringLiteral("idToken"), m_session->idToken);
    postJson(m_endpoints.accounts(call->method), body, [this, call, renewThenRun](Result<QJsonObject> answer) {
        // Even a successful answer is reported as signed out if it belongs to an earlier session.
        if (call->generation != m_generation)
            return call->done(Result<QJsonObject>::failure(kSignedOut));
        if (!answer && !call->renewed && idTokenRejected(answer.error()))
            return renewThenRun();
        call->done(std::move(answer));
    });
}

// Trades the refresh token for a new ID token. Callers that ask while a refresh is under way wait
// for that one.
void AuthClient::refresh(StatusDone done)
{
    // After a final refusal nothing more is sent, which also keeps signInEnded() to once per
    // session.
    if (!m_session || !m_endedCode.isEmpty()) {
        QTimer::singleShot(0, this,
            [done = std::move(done), error = m_session ? m_endedCode : kSignedOut] { done(Status::failure(error)); });
        return;
    }
    // Queued before the test below, so the caller that starts the request and those that join it
    // are answered alike: three calls with an expired token cause one request and three waiters.
    m_refreshWaiters.push_back(std::move(done));
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Percent-encoding keeps characters such as "&", "=" and "+" in the token from being read as
    // form syntax.
    const QByteArray form
        = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_session->refreshToken);
    m_refreshRequest = post(m_endpoints.token(), "application/x-www-form-urlencoded", form,
        [this, generation = m_generation](Result<QJsonObject> answer) {
            if (generation != m_generation)
                return;
            // Cleared before any waiter or slot runs, so that one of them can start another
            // refresh.
            m_refreshing = false;
            m_refreshRequest = 0;
            if (!answer) {
                // Other failures, such as a lost network, leave m_endedCode empty, and a later
                // call may try again.
                if (refusedForGood(answer.error())) {
                    m_endedCode = answer.error();
                    emit signInEnded(m_endedCode);
                }
                return finishRefresh(Status::failure(answer.error()));
            }
            // Works on a copy of the session, so an unusable answer leaves the current tokens
            // untouched.
            Result<AuthSession> renewed = authanswers::refreshedSession(*answer, *m_session, now());
            if (!renewed)
                return finishRefresh(Status::failure(renewed.error()));
            m_session = std::move(renewed).value();
            emit sessionChanged();
            finishRefresh(Status());
        });
}

void AuthClient::finishRefresh(const Status& status)
{
    // The list is emptied before the first waiter runs; one that calls refresh() adds to a new
    // list instead of the one being walked.
    for (const StatusDone& waiter : std::exchange(m_refreshWaiters, {}))
        waiter(status);
}

bool AuthClient::idTokenExpired() const
{
    // Needs a session. With a 60 second margin and expiry at 12:00:00, the token counts as expired
    // from 11:59:00 on. An unknown expiry counts as not expired, leaving renewal to the service's
    // rejection.
    return m_session->expiry.isValid() && now().secsTo(m_session->expiry) <= kExpiryMarginSeconds;
}

QDateTime AuthClient::now() const
{
    return m_clock.now().toQDateTime().toUTC();
}

HttpClient::Handle AuthClient::post(
    const QUrl& url, const QByteArray& contentType, const QByteArray& body, JsonDone done)
{
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = url;
    request.headers = {{QByteArrayLiteral("Content-Type"), contentType}};
    request.body = body;
    request.timeoutMs = kTimeoutMs;
    request.maxBytes = kMaxAnswerBytes;
    // The URL is kept for authanswers::read(), which names its host when the lookup fails.
    return m_http.send(request, this,
        [url, done = std::move(done)](const HttpAnswer& answer) { done(authanswers::read(answer, url)); });
}

HttpClient::Handle AuthClient::postJson(const QUrl& url, const QJsonObject& body, JsonDone done)
{
    return post(url, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(done));
}

} // namespace velmo
