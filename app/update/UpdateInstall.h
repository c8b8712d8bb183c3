#pragma once

#include "core/Result.h"
#include "net/HttpClient.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace velmo {

class AppContext;

// Where a downloaded installer is kept: a folder of the program's own in the temporary directory
// (made when missing, readable by the owner only), and the file `update` in it. The signature is
// kept beside it with ".sig" appended.
QString installerPath();
QString signaturePath(const QString& installer);

// Where the installer's detached signature is published: the installer's address with ".sig"
// appended to its path (a query, such as an access token, stays as it is).
QUrl signatureUrl(const QUrl& installer);

// Whether the file at `filePath` carries a valid Ed25519 signature of the publisher. `signature` is
// the detached signature as published, 64 raw bytes or their base64 text; `publisherKey` the
// publisher's public key in base64. An empty key trusts nothing. Reads the whole file: call it off
// the UI thread for a large one.
Status verifyInstaller(const QString& filePath, const QByteArray& signature, const QByteArray& publisherKey);

// The progress text under an update's bar: progress times 100 with two decimals ("45.27%").
QString progressText(double progress);

// Downloads an announced installer and its signature to the installer path. Whether it completes,
// fails or is cancelled, its end clears the `newVersion` preference (the offer has been taken up).
class UpdateDownload final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl url;
        QString installerPath;
        // Plain http is refused unless allowed (the local test setup); redirects never lead from
        // https to http.
        bool allowPlainHttp = false;
        int timeoutMs = 30'000;
    };

    UpdateDownload(AppContext& ctx, Options options, QObject* parent = nullptr);
    ~UpdateDownload() override;

    void start();
    // Stops a running download and leaves no file; it counts as ended. Does nothing once ended.
    void cancel();

    bool running() const { return m_running; }
    bool ended() const { return m_ended; }
    // Received bytes over total bytes; 0 while the total is unknown.
    double progress() const { return m_progress; }
    // Why it did not complete; empty when it did or is still running.
    const QString& error() const { return m_error; }

signals:
    void progressChanged(double progress);
    void finished(bool completed);

private:
    void fetchInstaller();
    void end(const QString& error);

    AppContext& m_ctx;
    Options m_options;
    HttpClient::Handle m_handle = 0;
    bool m_running = false;
    bool m_ended = false;
    double m_progress = 0;
    QString m_error;
};

// Verifies the downloaded installer against the publisher key (on a worker thread), makes it
// executable by its owner and starts it directly, never through a shell; on success the program
// ends five seconds later with code 0. `done` gets the reason when nothing was started; it runs on
// the UI thread unless `context` was destroyed first.
void installUpdate(AppContext& ctx, const QString& installer, const QByteArray& publisherKey, QObject* context,
                   std::function<void(Status)> done);

} // namespace velmo
