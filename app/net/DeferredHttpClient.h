#pragma once

#include "HttpClient.h"
#include "core/LoadableModule.h"

#include <QObject>

#include <memory>

namespace velmo {

// The program's HTTP client: loads the network module with the first request and hands every
// request to the module's client. When the module cannot be loaded, each request ends unanswered
// with the reason, a moment later (never inside the call).
class DeferredHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    // `moduleFile`: the module to load (tests name one that does not exist); the shipped one when empty.
    explicit DeferredHttpClient(const QString& moduleFile = QString(), QObject* parent = nullptr);
    ~DeferredHttpClient() override;

    Handle send(const HttpRequest& request, QObject* context, std::function<void(const HttpAnswer&)> done) override;
    Handle download(const HttpDownload& request, QObject* context, DownloadProgress progress,
                    std::function<void(const HttpAnswer&)> done) override;
    void cancel(Handle handle) override;

private:
    bool loadBackend();
    void answerMissing(QObject* context, std::function<void(const HttpAnswer&)> done);

    LazyModuleObject<HttpClient> m_backend;
};

} // namespace velmo
