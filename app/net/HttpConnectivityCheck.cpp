#include "HttpConnectivityCheck.h"

#include "HttpClient.h"

namespace velmo {

HttpConnectivityCheck::HttpConnectivityCheck(HttpClient& http, QUrl url) : m_http(http), m_url(std::move(url)) {}

void HttpConnectivityCheck::check(QObject* context, std::function<void(bool online)> done)
{
    HttpGet request;
    request.url = m_url;
    request.timeoutMs = kTimeoutMs;
    request.followRedirects = false;
    // An HTTP status, even an error status, means the service answered.
    m_http.get(request, context, [alive = std::weak_ptr<int>(m_alive), done = std::move(done)](const HttpAnswer& answer) {
        if (!alive.expired() && done)
            done(answer.answered());
    });
}

} // namespace velmo
