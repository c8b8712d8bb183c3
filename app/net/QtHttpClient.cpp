#include "QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velmo {

QtHttpClient::QtHttpClient() : m_network(new QNetworkAccessManager(this)) {}

QtHttpClient::~QtHttpClient()
{
    // Requests still running end unanswered with the client.
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_replies))
        if (reply)
            reply->disconnect(this);
}

HttpClient::Handle QtHttpClient::get(const HttpGet& request, QObject* context,
                                     std::function<void(const HttpAnswer&)> done)
{
    QNetworkRequest r(request.url);
    if (request.timeoutMs > 0)
        r.setTransferTimeout(request.timeoutMs);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                       ? QNetworkRequest::NoLessSafeRedirectPolicy
                       : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(r);
    const Handle handle = ++m_last;
    m_replies.insert(handle, reply);
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, guard, bound, done = std::move(done)] {
        reply->deleteLater();
        if (!m_replies.remove(handle) || (bound && !guard) || !done)
            return;
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError)
            answer.error = reply->errorString();
        answer.body = reply->readAll();
        done(answer);
    });
    return handle;
}

void QtHttpClient::cancel(Handle handle)
{
    // Taken out first: the abort finishes the reply at once, and its answer must not be delivered.
    const QPointer<QNetworkReply> reply = m_replies.take(handle);
    if (reply)
        reply->abort();
}

} // namespace velmo
