#include "DeferredHttpClient.h"

#include "NetModule.h"

#include <QPointer>
#include <QTimer>

namespace velmo {

DeferredHttpClient::DeferredHttpClient(const QString& moduleFile, QObject* parent)
    : QObject(parent), m_backend(moduleFile.isEmpty() ? QString::fromLatin1(kNetModuleFile) : moduleFile, kCreateHttpClientSymbol,
                QStringLiteral("Web requests cannot be made: %1"), QStringLiteral("the network module made no client."))
{
}

DeferredHttpClient::~DeferredHttpClient() = default;

// Loads the module and makes its client (once). A failure is kept, so every later request reports
// the same reason without trying again.
bool DeferredHttpClient::loadBackend()
{
    if (m_backend.made())
        return true;
    HttpClient* backend = m_backend.get();
    if (!backend)
        return false;
    return true;
}

// Without the module a request fails, later (never inside the call), with the reason it could not load.
void DeferredHttpClient::answerMissing(QObject* context, std::function<void(const HttpAnswer&)> done)
{
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    QTimer::singleShot(0, this, [guard, bound, done = std::move(done), error = m_backend.error()] {
        if ((guard || !bound) && done)
            done(HttpAnswer {0, {}, error, HttpFailure::Other});
    });
}

HttpClient::Handle DeferredHttpClient::send(const HttpRequest& request, QObject* context,
                                            std::function<void(const HttpAnswer&)> done)
{
    if (loadBackend())
        return m_backend.made()->send(request, context, std::move(done));
    answerMissing(context, std::move(done));
    return 0;
}

HttpClient::Handle DeferredHttpClient::download(const HttpDownload& request, QObject* context,
                                                DownloadProgress progress, std::function<void(const HttpAnswer&)> done)
{
    if (loadBackend())
        return m_backend.made()->download(request, context, std::move(progress), std::move(done));
    answerMissing(context, std::move(done));
    return 0;
}

void DeferredHttpClient::cancel(Handle handle)
{
    if (m_backend.made())
        m_backend.made()->cancel(handle);
}

} // namespace velmo
