#include "QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace velmo {

namespace {

// Fills `answer`'s failure from how the transfer ended; true when it ended well. Cancelled requests
// never get here, so an abort is the transfer timeout's.
bool classifyTransfer(const QNetworkReply& reply, int timeoutMs, HttpAnswer& answer)
{
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return true;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        answer.error = QStringLiteral("No answer within %1 ms").arg(timeoutMs);
        answer.failure = HttpFailure::TimedOut;
        return false;
    default:
        answer.error = reply.errorString();
        answer.failure = reply.error() == QNetworkReply::HostNotFoundError ? HttpFailure::HostNotFound
                                                                           : HttpFailure::Other;
        return false;
    }
}

// The local document emulator that FIRESTORE_EMULATOR_HOST names is a gRPC server: it speaks
// HTTP/2 only, without the upgrade from HTTP/1.1 (the connectivity check asks it).
bool isDocumentEmulator(const QUrl& url)
{
    const QString emulator = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed();
    if (emulator.isEmpty() || url.scheme() != QLatin1String("http"))
        return false;
    const QUrl named(QStringLiteral("http://%1/").arg(emulator));
    return url.host() == named.host() && url.port(80) == named.port(80);
}

// A download follows a few redirects, never to a less safe scheme.
constexpr int kMaxDownloadRedirects = 5;

} // namespace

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
    if (isDocumentEmulator(request.url))
        r.setAttribute(QNetworkRequest::Http2DirectAttribute, true);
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
        } else {
            classifyTransfer(*reply, timeoutMs, answer);
        }
        done(answer);
    });
    return handle;
}

HttpClient::Handle QtHttpClient::download(const HttpDownload& request, QObject* context, DownloadProgress progress,
                                          std::function<void(const HttpAnswer&)> done)
{
    auto file = std::make_shared<QSaveFile>(request.filePath);
    const Handle handle = ++m_last;
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    if (!file->open(QIODevice::WriteOnly)) {
        QTimer::singleShot(0, this, [guard, bound, done, why = file->errorString(), path = request.filePath] {
            if ((guard || !bound) && done)
                done(HttpAnswer {0, {}, QStringLiteral("Cannot write %1: %2").arg(path, why), HttpFailure::Other});
        });
        return handle;
    }
    QNetworkRequest r(request.url);
    if (request.timeoutMs > 0)
        r.setTransferTimeout(request.timeoutMs);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(kMaxDownloadRedirects);
    QNetworkReply* reply = m_network->get(r);
    m_replies.insert(handle, reply);
    m_files.insert(handle, file);
    auto writeFailed = std::make_shared<QString>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 maxBytes = request.maxBytes;
    // Stops the transfer as soon as the announced or received size passes the limit: the rest is
    // never read.
    auto overLimit = [reply, maxBytes, tooLarge](qint64 size) {
        if (*tooLarge || maxBytes <= 0 || size <= maxBytes)
            return *tooLarge;
        *tooLarge = true;
        reply->abort();
        return true;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, overLimit] {
        overLimit(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // Written as it arrives: an installer is not held in memory whole.
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, writeFailed, overLimit] {
        if (!writeFailed->isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        if (overLimit(file->pos() + chunk.size()))
            return;
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = file->errorString();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [guard, bound, progress](qint64 received, qint64 total) {
        if ((guard || !bound) && progress)
            progress(received, total > 0 ? total : -1);
    });
    const int timeoutMs = request.timeoutMs;
    connect(reply, &QNetworkReply::finished, this, [this, reply, handle, file, writeFailed, tooLarge, overLimit, guard,
                                                     bound, timeoutMs, maxBytes, done = std::move(done)] {
        reply->deleteLater();
        m_files.remove(handle);
        const bool running = m_replies.remove(handle);
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray rest = *tooLarge || !writeFailed->isEmpty() ? QByteArray() : reply->readAll();
        if (*tooLarge || overLimit(file->pos() + rest.size())) {
            answer.error = QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes);
            answer.failure = HttpFailure::Other;
        } else if (!writeFailed->isEmpty()) {
            answer.error = QStringLiteral("Cannot write the download: %1").arg(*writeFailed);
            answer.failure = HttpFailure::Other;
        } else if (classifyTransfer(*reply, timeoutMs, answer)) {
            if (file->write(rest) != rest.size() || !file->commit()) {
                answer.error = QStringLiteral("Cannot write the download: %1").arg(file->errorString());
                answer.failure = HttpFailure::Other;
            }
        }
        // A failed or cancelled download leaves nothing behind (the save file is discarded unless
        // it was committed).
        if (!answer.ok())
            file->cancelWriting();
        if (!running || (bound && !guard) || !done)
            return;
        done(answer);
    });
    return handle;
}

void QtHttpClient::cancel(Handle handle)
{
    // Taken out first: the abort finishes the reply at once, and its answer must not be delivered.
    const QPointer<QNetworkReply> reply = m_replies.take(handle);
    if (const std::shared_ptr<QSaveFile> file = m_files.take(handle))
        file->cancelWriting();
    if (reply)
        reply->abort();
}

} // namespace velmo
