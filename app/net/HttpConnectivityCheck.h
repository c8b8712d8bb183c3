#pragma once

#include "ConnectivityCheck.h"

#include <QUrl>

#include <memory>

namespace velmo {

class HttpClient;

// Online when a GET of the address gets any HTTP answer at all, whatever its status; offline when
// the connection fails or no answer comes within the timeout.
class HttpConnectivityCheck final : public ConnectivityCheck {
public:
    static constexpr int kTimeoutMs = 8000;

    // The root of the real cloud document service: it answers every request, signed in or not.
    static QUrl defaultUrl() { return QUrl(QStringLiteral("https://firestore.googleapis.com/")); }
    // The cloud the desk is configured for: the document emulator that FIRESTORE_EMULATOR_HOST names,
    // else the authentication emulator that FIREBASE_AUTH_EMULATOR_HOST names (both "host:port"), else
    // the real service. On the emulators the real service may be out of reach on purpose.
    static QUrl configuredUrl();

    explicit HttpConnectivityCheck(HttpClient& http, QUrl url = configuredUrl());
    void check(QObject* context, std::function<void(bool online)> done) override;
    const QUrl& url() const { return m_url; }

private:
    HttpClient& m_http;
    QUrl m_url;
    // Answers that arrive after the check is gone are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace velmo
