#pragma once

#include "ConnectivityCheck.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace velmo {

// Online when a GET of the address gets any HTTP answer at all, whatever its status; offline when
// the connection fails or no answer comes within the timeout.
class HttpConnectivityCheck final : public QObject, public ConnectivityCheck {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 8000;
    // The root of the cloud document service: it answers every request, signed in or not.
    static QUrl defaultUrl() { return QUrl(QStringLiteral("https://firestore.googleapis.com/")); }

    explicit HttpConnectivityCheck(QUrl url = defaultUrl(), QObject* parent = nullptr);
    void check(QObject* context, std::function<void(bool online)> done) override;
    const QUrl& url() const { return m_url; }

private:
    QUrl m_url;
    QNetworkAccessManager* m_network;
};

} // namespace velmo
