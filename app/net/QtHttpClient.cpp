#include "QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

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
    const qint64 maxBytes = request.maxBytes;
    // Stopped as soon as the announced or received size passes the limit, so an oversized body is
    // never held in memory whole.
    auto tooLarge = std::make_shared<bool>(false);
    if (maxBytes > 0)
        connect(reply, &QNetworkReply::downloadProgress, this, [reply, maxBytes, tooLarge](qint64 received, qint64 total) {
            if (!*tooLarge && (received > maxBytes || total > maxBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        });
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, guard, bound, maxBytes, tooLarge,
                                                     done = std::move(done)] {
        reply->deleteLater();
        if (!m_replies.remove(handle) || (bound && !guard) || !done)
            return;
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!*tooLarge)
            answer.body = reply->readAll();
        if (*tooLarge || (maxBytes > 0 && answer.body.size() > maxBytes)) {
            answer.body.clear();
            answer.error = QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes);
        } else if (reply->error() != QNetworkReply::NoError) {
            answer.error = reply->errorString();
        }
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
