#pragma once

#include <QString>
#include <QUrl>

namespace velmo {

// Where the authentication service is reached, and with which web API key: the real service, or the
// local emulator that FIREBASE_AUTH_EMULATOR_HOST ("host:port") names.
class AuthEndpoints {
public:
    static AuthEndpoints production(QString apiKey);
    static AuthEndpoints emulator(const QString& hostAndPort, QString apiKey);
    // The emulator when the environment names one, else the real service; the build's web API key.
    static AuthEndpoints fromEnvironment();

    // An account operation: `method` is "signUp", "lookup"...
    QUrl accounts(const QString& method) const;
    // The token exchange (refresh token for a new ID token).
    QUrl token() const;
    // The host that account operations go to (what a failed name lookup names).
    QString host() const { return QUrl(m_identityBase).host(); }

private:
    AuthEndpoints(QString identityBase, QString tokenBase, QString apiKey);
    QUrl withKey(const QString& address) const;

    QString m_identityBase; // ends with "/v1/"
    QString m_tokenBase; // ends with "/v1/token"
    QString m_apiKey;
};

} // namespace velmo
