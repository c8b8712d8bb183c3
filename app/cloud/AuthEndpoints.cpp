/*
 * Builds the request addresses for the authentication service, either the real one or a local
 * emulator. The environment decides once, in fromEnvironment(); after that accounts() and token()
 * only extend the stored bases and pass through withKey(), which adds the API key.
 */
#include "AuthEndpoints.h"

#include "BuildSettings.h"

#include <QUrlQuery>

namespace velmo {

namespace {
constexpr char kEmulatorVariable[] = "FIREBASE_AUTH_EMULATOR_HOST";
} // namespace

AuthEndpoints::AuthEndpoints(QString identityBase, QString tokenBase, QString apiKey)
    : m_identityBase(std::move(identityBase)), m_tokenBase(std::move(tokenBase)), m_apiKey(std::move(apiKey))
{
}

AuthEndpoints AuthEndpoints::production(QString apiKey)
{
    return AuthEndpoints(QStringLiteral("https://identitytoolkit.googleapis.com/v1/"),
        QStringLiteral("https://securetoken.googleapis.com/v1/token"), std::move(apiKey));
}

// The emulator serves both services over plain HTTP, each under a path named after its real host.
AuthEndpoints AuthEndpoints::emulator(const QString& hostAndPort, QString apiKey)
{
    const QString root = QStringLiteral("http://%1/").arg(hostAndPort);
    return AuthEndpoints(root + QStringLiteral("identitytoolkit.googleapis.com/v1/"),
        root + QStringLiteral("securetoken.googleapis.com/v1/token"), std::move(apiKey));
}

AuthEndpoints AuthEndpoints::fromEnvironment()
{
    QString key = QString::fromLatin1(build::kWebApiKey);
    // Trimmed so that a variable holding only blanks counts as unset.
    const QString host = qEnvironmentVariable(kEmulatorVariable).trimmed();
    return host.isEmpty() ? production(std::move(key)) : emulator(host, std::move(key));
}

QUrl AuthEndpoints::accounts(const QString& method) const
{
    // The base must end in a slash, because the operation is appended as plain text.
    return withKey(m_identityBase + QStringLiteral("accounts:") + method);
}

QUrl AuthEndpoints::token() const
{
    return withKey(m_tokenBase);
}

QUrl AuthEndpoints::withKey(const QString& address) const
{
    QUrl url(address);
    QUrlQuery query;
    // Added through QUrlQuery instead of being joined to the address as text; setQuery() replaces
    // any query the address had.
    query.addQueryItem(QStringLiteral("key"), m_apiKey);
    url.setQuery(query);
    return url;
}

} // namespace velmo
