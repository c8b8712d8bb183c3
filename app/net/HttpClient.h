#pragma once

#include <QByteArray>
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

// What came back. `status` is the HTTP status, 0 when no HTTP answer came at all (no connection,
// a timeout, a failure before the request could be sent). `error` is empty when the transfer
// succeeded with a status below 400.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QString error;

    bool answered() const { return status != 0; }
    bool ok() const { return error.isEmpty(); }
};

// The program's web requests. Requests run without blocking; `done` runs once, on the thread that
// made the request, unless the request was cancelled or `context` (when given) was destroyed first.
class HttpClient {
public:
    using Handle = quint64;

    virtual ~HttpClient() = default;
    virtual Handle get(const HttpGet& request, QObject* context, std::function<void(const HttpAnswer&)> done) = 0;
    // Stops a request; its `done` does not run. Unknown or finished handles are ignored.
    virtual void cancel(Handle handle) = 0;
};

} // namespace velmo
