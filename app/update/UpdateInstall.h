#pragma once

#include "UpdateManifest.h"
#include "core/Result.h"
#include "net/HttpClient.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace velmo {

class AppContext;

// Where a downloaded installer is kept: a folder of the program's own in the temporary directory
// (made when missing, readable by the owner only), and the file `update` in it.
QString installerPath();

// The installer's signed manifest as it was downloaded: the manifest's bytes and its detached
// signature, both checked again right before the installer starts.
struct SignedManifest {
    QByteArray text;
    QByteArray signature;
};

// The progress text under an update's bar: progress times 100 with two decimals ("45.27%").
QString progressText(double progress);

// Downloads an announced installer to the installer path: first its signed manifest, which must be
// the publisher's and name the announced version, then the installer itself, read no further than
// the manifest's size. Whether it completes, fails or is cancelled, its end clears the `newVersion`
// preference (the offer has been taken up).
class UpdateDownload final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl url;
        double version = 0; // the announced version the manifest must name
        QByteArray publisherKey;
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
    // The manifest that vouched for the download; empty until it was verified.
    const SignedManifest& manifest() const { return m_manifest; }

signals:
    void progressChanged(double progress);
    void finished(bool completed);

private:
    void fetchSignature(const QByteArray& manifest);
    void fetchInstaller(SignedManifest manifest, const UpdateManifest& verified);
    void end(const QString& error);

    AppContext& m_ctx;
    Options m_options;
    HttpClient::Handle m_handle = 0;
    bool m_running = false;
    bool m_ended = false;
    double m_progress = 0;
    QString m_error;
    SignedManifest m_manifest;
};

// Checks the downloaded installer against its signed manifest (on a worker thread): the manifest
// must be the publisher's and name `version`, the file must have its size and SHA-256. Then, back
// on the UI thread and only while `wanted()` still says yes (a "Cancel" meanwhile says no), makes
// it executable by its owner and starts it directly, never through a shell; once it really started
// the program ends five seconds later with code 0. Nothing starts when `context` was destroyed
// first. `done` gets the reason when nothing was started.
struct InstallCheck {
    QString installer;
    SignedManifest manifest;
    QByteArray publisherKey;
    double version = 0;
};
void installUpdate(AppContext& ctx, InstallCheck check, QObject* context, std::function<bool()> wanted,
                   std::function<void(Status)> done);

} // namespace velmo
