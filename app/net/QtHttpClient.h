/*
 * Runs requests and downloads side by side, each under a handle that keys its reply and, for a
 * download, its save file. A handle still present when the reply finishes means the answer may be
 * delivered; cancel() takes it out before aborting.
 */
#pragma once

#include "HttpClient.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSaveFile;

namespace velmo {

// Web requests over one QNetworkAccessManager.
class QtHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    QtHttpClient();
    ~QtHttpClient() override;

    Handle send(const HttpRequest& request, QObject* context, std::function<void(const HttpAnswer&)> done) override;
    Handle download(const HttpDownload& request, QObject* context, DownloadProgress progress,
                    std::function<void(const HttpAnswer&)> done) override;
    void cancel(Handle handle) override;

private:
    QNetworkReply* start(const QNetworkRequest& request, HttpMethod method, const QByteArray& body);

    QNetworkAccessManager* m_network;
    QHash<Handle, QPointer<QNetworkReply>> m_replies;
    // The files of running downloads, by handle: a cancelled one is discarded.
    QHash<Handle, std::shared_ptr<QSaveFile>> m_files;
    // Incremented before use, so the first handle is 1.
    Handle m_last = 0;
};

} // namespace velmo
