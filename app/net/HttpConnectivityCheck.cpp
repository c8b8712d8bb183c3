/*
 * Turns one GET of a fixed address into an online or offline verdict, given to the callback when
 * the client delivers its answer.
 */
#include "HttpConnectivityCheck.h"

#include "HttpClient.h"

namespace velmo {

QUrl HttpConnectivityCheck::configuredUrl()
{
    for (const char* variable : {"FIRESTORE_EMULATOR_HOST", "FIREBASE_AUTH_EMULATOR_HOST"}) {
        const QString host = qEnvironmentVariable(variable).trimmed();
        if (!host.isEmpty())
            return QUrl(QStringLiteral("http://%1/").arg(host));
    }
    return defaultUrl();
}

HttpConnectivityCheck::HttpConnectivityCheck(HttpClient& http, QUrl url) : m_http(http), m_url(std::move(url)) {}

void HttpConnectivityCheck::check(QObject* context, std::function<void(bool online)> done)
{
    HttpGet request;
    request.url = m_url;
    request.timeoutMs = kTimeoutMs;
    // A redirect is already an answer, so no second host can affect the result.
    request.followRedirects = false;
    // An HTTP status, even an error status, means the service answered.
    m_http.get(
        request, context, [alive = std::weak_ptr<int>(m_alive), done = std::move(done)](const HttpAnswer& answer) {
            if (!alive.expired() && done)
                done(answer.answered());
        });
}

} // namespace velmo
