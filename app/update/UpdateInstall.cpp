#include "UpdateInstall.h"

#include "cloud/AuthClient.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

namespace velmo {

namespace {

constexpr int kEndAfterInstallMs = 5000;
// A manifest is a few dozen bytes and its signature 64 (or their base64 text): anything larger is
// refused unread.
constexpr qint64 kMaxManifestDownloadBytes = 4096;

// The installer's folder exists, belongs to this user and nobody else can write to it: a file the
// program is about to start must not be swapped by someone else between its check and its start.
Status preparePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(folder))
            return Status::failure(QStringLiteral("Cannot make the folder %1").arg(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QFileInfo made(folder);
    if (!made.isDir() || made.isSymLink())
        return Status::failure(QStringLiteral("%1 is not a folder").arg(folder));
    if (made.ownerId() != ::getuid())
        return Status::failure(QStringLiteral("The folder %1 belongs to another user").arg(folder));
    if (made.permissions() & (QFile::WriteGroup | QFile::WriteOther))
        return Status::failure(QStringLiteral("Others can write to the folder %1").arg(folder));
    return {};
}

Status verifyDownload(const InstallCheck& check)
{
    const Result<UpdateManifest> manifest = UpdateManifest::verify(check.manifest.text, check.manifest.signature,
                                                                   check.publisherKey, check.version);
    if (!manifest)
        return Status::of(manifest);
    return manifest->matches(check.installer);
}

} // namespace

QString installerPath()
{
    return QDir(QDir::tempPath()).filePath(QCoreApplication::applicationName() + QStringLiteral("/update"));
}

QString progressText(double progress)
{
    return QString::number(progress * 100.0, 'f', 2) + QLatin1Char('%');
}

UpdateDownload::UpdateDownload(AppContext& ctx, Options options, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_options(std::move(options))
{
}

UpdateDownload::~UpdateDownload()
{
    // Closing the dialog mid-download stops it; nobody listens any more.
    blockSignals(true);
    cancel();
}

void UpdateDownload::start()
{
    if (m_running || m_ended)
        return;
    m_running = true;
    const QString scheme = m_options.url.scheme();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && m_options.allowPlainHttp)) {
        // Ended later, never inside the call, like every other end.
        QTimer::singleShot(0, this, [this] { end(QStringLiteral("The installer's address is not an https address")); });
        return;
    }
    const Status folder = preparePrivateFolder(QFileInfo(m_options.installerPath).absolutePath());
    if (!folder) {
        QTimer::singleShot(0, this, [this, why = folder.error()] { end(why); });
        return;
    }
    // Whatever an earlier download left is not this version's.
    QFile::remove(m_options.installerPath);
    // The small signed manifest first: without it no installer can be trusted, so the large
    // download would be wasted.
    m_handle = m_ctx.http().get(
        HttpGet {UpdateManifest::url(m_options.url), m_options.timeoutMs, true, kMaxManifestDownloadBytes}, this,
        [this](const HttpAnswer& answer) {
            if (!answer.ok())
                end(QStringLiteral("The update's manifest could not be downloaded: ") + answer.error);
            else
                fetchSignature(answer.body);
        });
}

void UpdateDownload::fetchSignature(const QByteArray& manifest)
{
    m_handle = m_ctx.http().get(
        HttpGet {UpdateManifest::signatureUrl(m_options.url), m_options.timeoutMs, true, kMaxManifestDownloadBytes},
        this, [this, manifest](const HttpAnswer& answer) {
            if (!answer.ok()) {
                end(QStringLiteral("The manifest's signature could not be downloaded: ") + answer.error);
                return;
            }
            const SignedManifest published {manifest, answer.body};
            const Result<UpdateManifest> verified = UpdateManifest::verify(
                published.text, published.signature, m_options.publisherKey, m_options.version);
            if (!verified)
                end(verified.error());
            else
                fetchInstaller(published, *verified);
        });
}

void UpdateDownload::fetchInstaller(SignedManifest manifest, const UpdateManifest& verified)
{
    m_manifest = std::move(manifest);
    // Never more than the manifest names: a server that sends more is cut off, not read to its end.
    m_handle = m_ctx.http().download(
        HttpDownload {m_options.url, m_options.installerPath, m_options.timeoutMs, verified.size}, this,
        [this](qint64 received, qint64 total) {
            if (total <= 0)
                return; // no usable percentage without a total
            m_progress = std::clamp(double(received) / double(total), 0.0, 1.0);
            emit progressChanged(m_progress);
        },
        [this, size = verified.size](const HttpAnswer& answer) {
            if (!answer.ok())
                end(answer.error);
            else if (const qint64 got = QFileInfo(m_options.installerPath).size(); got != size)
                end(QStringLiteral("The installer has %1 bytes, not %2").arg(got).arg(size));
            else
                end({});
        });
}

void UpdateDownload::cancel()
{
    if (!m_running)
        return;
    m_ctx.http().cancel(m_handle);
    end(QStringLiteral("Cancelled"));
}

void UpdateDownload::end(const QString& error)
{
    m_running = false;
    m_ended = true;
    m_handle = 0;
    m_error = error;
    m_ctx.prefs().set(pref::newVersion, false);
    emit finished(error.isEmpty());
}

void installUpdate(AppContext& ctx, InstallCheck check, QObject* context, std::function<bool()> wanted,
                   std::function<void(Status)> done)
{
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    auto answer = [guard, bound, done = std::move(done)](Status status) {
        if ((guard || !bound) && done)
            done(std::move(status));
    };
    if (const Status folder = preparePrivateFolder(QFileInfo(check.installer).absolutePath()); !folder) {
        QTimer::singleShot(0, QCoreApplication::instance(), [answer, folder] { answer(folder); });
        return;
    }
    QThreadPool::globalInstance()->start([&ctx, check = std::move(check), guard, bound, wanted = std::move(wanted),
                                          answer] {
        const Status verified = verifyDownload(check);
        // Back on the UI thread, through the application object, which outlives every screen. The
        // asker may have gone or changed its mind while the check ran: then nothing starts.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&ctx, installer = check.installer, verified, guard,
                                                                 bound, wanted, answer] {
            if ((bound && !guard) || (wanted && !wanted())) {
                answer(Status::failure(QStringLiteral("The installation was cancelled")));
                return;
            }
            if (!verified) {
                answer(verified);
                return;
            }
            QFile::setPermissions(installer, QFile::permissions(installer) | QFile::ExeOwner);
            if (!QProcess::startDetached(installer, {})) {
                answer(Status::failure(QStringLiteral("The installer could not be started")));
                return;
            }
            QTimer::singleShot(kEndAfterInstallMs, &ctx.auth(), [ctx = &ctx] { ctx->endProgram(0); });
            answer({});
        }, Qt::QueuedConnection);
    });
}

} // namespace velmo
