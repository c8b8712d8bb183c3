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

QNetworkReply* QtHttpClient::start(const QNetworkRequest& request, HttpMethod method, const QByteArray& body)
{
    switch (method) {
    case HttpMethod::Get:
        return m_network->get(request);
    case HttpMethod::Post:
        return m_network->post(request, body);
    case HttpMethod::Delete:
        // A custom verb, so that a body, when given, is sent too.
        return m_network->sendCustomRequest(request, "DELETE", body);
    case HttpMethod::Patch:
        return m_network->sendCustomRequest(request, "PATCH", body);
    }
    return m_network->get(request);
}

HttpClient::Handle QtHttpClient::send(const HttpRequest& request, QObject* context,
                                      std::function<void(const HttpAnswer&)> done)
{
    QNetworkRequest r(request.url);
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    if (request.timeoutMs > 0)
        r.setTransferTimeout(request.timeoutMs);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                       ? QNetworkRequest::NoLessSafeRedirectPolicy
                       : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = start(r, request.method, request.body);
    const Handle handle = ++m_last;
    m_replies.insert(handle, reply);
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    const qint64 maxBytes = request.maxBytes;
    const int timeoutMs = request.timeoutMs;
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
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, guard, bound, maxBytes, timeoutMs, tooLarge,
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
            answer.failure = HttpFailure::Other;
        } else if (reply->error() == QNetworkReply::OperationCanceledError
                   || reply->error() == QNetworkReply::TimeoutError) {
            // Cancelled requests never get here, so an abort is the transfer timeout's.
            answer.error = QStringLiteral("No answer within %1 ms").arg(timeoutMs);
            answer.failure = HttpFailure::TimedOut;
        } else if (reply->error() != QNetworkReply::NoError) {
            answer.error = reply->errorString();
            answer.failure = reply->error() == QNetworkReply::HostNotFoundError ? HttpFailure::HostNotFound
                                                                                 : HttpFailure::Other;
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
