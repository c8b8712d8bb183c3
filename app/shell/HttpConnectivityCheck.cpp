/*
 * Requests a fixed URL and reports online when an HTTP status arrives, offline when none does, as
 * after a timeout.
 */
#include "HttpConnectivityCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace velmo {

HttpConnectivityCheck::HttpConnectivityCheck(QUrl url, QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_network(new QNetworkAccessManager(this))
{
}

void HttpConnectivityCheck::check(QObject* context, std::function<void(bool online)> done)
{
    QNetworkRequest request(m_url);
    request.setTransferTimeout(kTimeoutMs);
    // A redirect is already an answer, so it is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    QPointer<QObject> guard(context);
    // Tells a context that was never given, where done still runs, from one destroyed meanwhile,
    // where it is dropped.
    const bool bound = context != nullptr;
    connect(reply, &QNetworkReply::finished, this, [reply, guard, bound, done = std::move(done)] {
        reply->deleteLater();
        // An HTTP status, even an error status, means the service answered.
        const bool online = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if ((guard || !bound) && done)
            done(online);
    });
}

} // namespace velmo
