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

#include <sodium.h>
#include <unistd.h>

namespace velmo {

namespace {

constexpr int kEndAfterInstallMs = 5000;
// A signature file is 64 bytes, or their base64 text with perhaps a line break.
constexpr qint64 kMaxSignatureFileBytes = 1024;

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

std::optional<QByteArray> decodeSignature(const QByteArray& published)
{
    if (published.size() == crypto_sign_BYTES)
        return published;
    const auto decoded = QByteArray::fromBase64Encoding(published.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == crypto_sign_BYTES)
        return decoded.decoded;
    return std::nullopt;
}

Status readAndVerify(const QString& installer, const QByteArray& publisherKey)
{
    QFile signatureFile(signaturePath(installer));
    if (!signatureFile.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("The installer's signature is missing"));
    if (signatureFile.size() > kMaxSignatureFileBytes)
        return Status::failure(QStringLiteral("The installer's signature is not a signature"));
    return verifyInstaller(installer, signatureFile.readAll(), publisherKey);
}

} // namespace

QString installerPath()
{
    return QDir(QDir::tempPath()).filePath(QCoreApplication::applicationName() + QStringLiteral("/update"));
}

QString signaturePath(const QString& installer)
{
    return installer + QStringLiteral(".sig");
}

QUrl signatureUrl(const QUrl& installer)
{
    QUrl url = installer;
    url.setPath(installer.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::StrictMode);
    return url;
}

Status verifyInstaller(const QString& filePath, const QByteArray& signature, const QByteArray& publisherKey)
{
    if (sodium_init() < 0)
        return Status::failure(QStringLiteral("The signature check cannot start"));
    const auto key = QByteArray::fromBase64Encoding(publisherKey.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return Status::failure(QStringLiteral("No publisher key is set, so no installer can be trusted"));
    const std::optional<QByteArray> detached = decodeSignature(signature);
    if (!detached)
        return Status::failure(QStringLiteral("The installer's signature is not a signature"));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("The installer is missing"));
    const qint64 size = file.size();
    // Mapped rather than read: an installer can be large, and the check reads it once.
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !data)
        return Status::failure(QStringLiteral("The installer cannot be read: %1").arg(file.errorString()));
    static const unsigned char empty = 0;
    const bool valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(detached->constData()),
                                                   data ? data : &empty, quint64(size),
                                                   reinterpret_cast<const unsigned char*>(key.decoded.constData()))
        == 0;
    if (!valid)
        return Status::failure(QStringLiteral("The installer is not signed by the publisher"));
    return {};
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
    QFile::remove(signaturePath(m_options.installerPath));
    // The small signature first: without it no installer can be trusted, so the large download
    // would be wasted.
    m_handle = m_ctx.http().download(
        HttpDownload {signatureUrl(m_options.url), signaturePath(m_options.installerPath), m_options.timeoutMs}, this,
        nullptr, [this](const HttpAnswer& answer) {
            if (!answer.ok())
                end(QStringLiteral("The signature could not be downloaded: ") + answer.error);
            else
                fetchInstaller();
        });
}

void UpdateDownload::fetchInstaller()
{
    m_handle = m_ctx.http().download(
        HttpDownload {m_options.url, m_options.installerPath, m_options.timeoutMs}, this,
        [this](qint64 received, qint64 total) {
            if (total <= 0)
                return; // no usable percentage without a total
            m_progress = std::clamp(double(received) / double(total), 0.0, 1.0);
            emit progressChanged(m_progress);
        },
        [this](const HttpAnswer& answer) { end(answer.ok() ? QString() : answer.error); });
}

void UpdateDownload::cancel()
{
    if (!m_running)
        return;
    m_ctx.http().cancel(m_handle);
    QFile::remove(signaturePath(m_options.installerPath));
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

void installUpdate(AppContext& ctx, const QString& installer, const QByteArray& publisherKey, QObject* context,
                   std::function<void(Status)> done)
{
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    auto answer = [guard, bound, done = std::move(done)](Status status) {
        if ((guard || !bound) && done)
            done(std::move(status));
    };
    if (const Status folder = preparePrivateFolder(QFileInfo(installer).absolutePath()); !folder) {
        QTimer::singleShot(0, QCoreApplication::instance(), [answer, folder] { answer(folder); });
        return;
    }
    QThreadPool::globalInstance()->start([&ctx, installer, publisherKey, answer] {
        const Status verified = readAndVerify(installer, publisherKey);
        // Back on the UI thread, through the application object, which outlives every screen.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&ctx, installer, verified, answer] {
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
