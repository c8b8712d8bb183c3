#include "DeferredHttpClient.h"

#include "NetModule.h"

#include <QPointer>
#include <QTimer>

namespace velmo {

DeferredHttpClient::DeferredHttpClient(const QString& moduleFile, QObject* parent)
    : QObject(parent), m_module(moduleFile.isEmpty() ? QString::fromLatin1(kNetModuleFile) : moduleFile)
{
}

DeferredHttpClient::~DeferredHttpClient() = default;

// Loads the module and makes its client (once). A failure is kept, so every later request reports
// the same reason without trying again.
bool DeferredHttpClient::loadBackend()
{
    if (m_backend)
        return true;
    if (!m_loadError.isEmpty())
        return false;
    auto* create = m_module.resolve<decltype(velmo_create_http_client)>(kCreateHttpClientSymbol);
    HttpClient* backend = create ? create() : nullptr;
    if (!backend) {
        m_loadError = QStringLiteral("Web requests cannot be made: %1")
                          .arg(create ? QStringLiteral("the network module made no client.") : m_module.error());
        return false;
    }
    m_backend.reset(backend);
    return true;
}

HttpClient::Handle DeferredHttpClient::get(const HttpGet& request, QObject* context,
                                           std::function<void(const HttpAnswer&)> done)
{
    if (loadBackend())
        return m_backend->get(request, context, std::move(done));
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    QTimer::singleShot(0, this, [guard, bound, done = std::move(done), error = m_loadError] {
        if ((guard || !bound) && done)
            done(HttpAnswer {0, {}, error});
    });
    return 0;
}

void DeferredHttpClient::cancel(Handle handle)
{
    if (m_backend)
        m_backend->cancel(handle);
}

} // namespace velmo
