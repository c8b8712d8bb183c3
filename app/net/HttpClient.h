#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace velmo {

// A GET over HTTP(S).
struct HttpGet {
    QUrl url;
    int timeoutMs = 0;           // no answer within this time fails the request; 0: no limit
    bool followRedirects = true; // false: a redirect is the answer
    qint64 maxBytes = 0;         // a body longer than this fails the request, unread; 0: no limit
};

enum class HttpMethod { Get, Post, Delete, Patch };

// Any request over HTTP(S): the method, extra headers (Content-Type among them when there is a
// body) and the body bytes.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 0;           // no answer within this time fails the request; 0: no limit
    bool followRedirects = true; // false: a redirect is the answer
    qint64 maxBytes = 0;         // a body longer than this fails the request, unread; 0: no limit
};

// What kind of failure ended a request, for callers that tell these apart (a name that does not
// resolve usually means no network at all). None exactly when the answer is ok(); an error status
// is Other.
enum class HttpFailure { None, HostNotFound, TimedOut, Other };

// What came back. `status` is the HTTP status, 0 when no HTTP answer came at all (no connection,
// a timeout, a failure before the request could be sent). `error` is empty when the transfer
// succeeded with a status below 400.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QString error;
    HttpFailure failure = HttpFailure::None;

    bool answered() const { return status != 0; }
    bool ok() const { return error.isEmpty(); }
};

// A download into a file. The body goes to a temporary file beside `filePath` (whose folder must
// exist) and takes that name only once the whole body arrived with a success status; otherwise
// nothing is left at `filePath` and the temporary file is removed.
struct HttpDownload {
    QUrl url;
    QString filePath;
    int timeoutMs = 0; // no data within this time fails the download; 0: no limit
    qint64 maxBytes = 0; // a body longer than this fails the download, read no further; 0: no limit
};

// Bytes received so far and the announced total (-1 while unknown).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// The program's web requests. Requests run without blocking; `done` runs once, on the thread that
// made the request, unless the request was cancelled or `context` (when given) was destroyed first.
class HttpClient {
public:
    using Handle = quint64;

    virtual ~HttpClient() = default;
    virtual Handle send(const HttpRequest& request, QObject* context, std::function<void(const HttpAnswer&)> done) = 0;
    Handle get(const HttpGet& request, QObject* context, std::function<void(const HttpAnswer&)> done)
    {
        return send(HttpRequest {HttpMethod::Get, request.url, {}, {}, request.timeoutMs, request.followRedirects,
                                 request.maxBytes},
                    context, std::move(done));
    }
    // Like send(), with the body written to a file instead of held in the answer (whose body stays
    // empty); `progress` runs as data arrives.
    virtual Handle download(const HttpDownload& request, QObject* context, DownloadProgress progress,
                            std::function<void(const HttpAnswer&)> done) = 0;
    // Stops a request or download; its `done` does not run, and a download leaves no file. Unknown
    // or finished handles are ignored.
    virtual void cancel(Handle handle) = 0;
};

} // namespace velmo
