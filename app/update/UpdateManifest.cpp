/*
 * Decides whether an installer file is the one described by a signed manifest. Verification checks
 * a detached signature over the manifest's raw bytes and only then reads them as JSON; the
 * resulting version, size and hash are what a file is later compared with. Each step returns a
 * failure with its reason at the first check that does not pass. The manifest and its signature
 * are found by adding suffixes to the installer's own address.
 */
#include "UpdateManifest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

#include <cmath>

namespace velmo {

namespace {

// A manifest is a few dozen bytes; anything much larger is not one.
constexpr qint64 kMaxManifestBytes = 4096;
// 1,048,576 bytes: hashing in pieces keeps memory use independent of the installer's size.
constexpr qint64 kHashChunkBytes = 1 << 20;

// Accepts 64 raw bytes or their base64 text. That text has 86 or 88 characters, so the length
// tells the two apart. Raw bytes are taken untrimmed, since one of them may happen to equal a
// space or line break.
std::optional<QByteArray> decodeSignature(const QByteArray& published)
{
    if (published.size() == crypto_sign_BYTES)
        return published;
    // Without the abort option Qt skips invalid characters, and damaged text could still decode to
    // something.
    const auto decoded = QByteArray::fromBase64Encoding(published.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == crypto_sign_BYTES)
        return decoded.decoded;
    return std::nullopt;
}

// Changes the path alone, so a query stays behind it: "/a/update?x=1" becomes
// "/a/update.manifest?x=1".
QUrl withSuffix(const QUrl& installer, const QString& suffix)
{
    QUrl url = installer;
    // Read encoded and set strictly, so an escape such as %2F in the path survives unchanged.
    url.setPath(installer.path(QUrl::FullyEncoded) + suffix, QUrl::StrictMode);
    return url;
}

// Expects text whose signature has already been checked. A missing key yields an undefined value,
// which fails the type tests below like a wrong type does.
Result<UpdateManifest> parse(const QByteArray& text)
{
    using R = Result<UpdateManifest>;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return R::failure(QStringLiteral("The update's manifest is not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue size = object.value(QLatin1String("size"));
    const QByteArray hash = QByteArray::fromHex(object.value(QLatin1String("sha256")).toString().toLatin1());
    if (!version.isDouble() || !std::isfinite(version.toDouble()))
        return R::failure(QStringLiteral("The update's manifest names no version"));
    // Sizes are whole, positive byte counts; a JSON number holds them exactly far beyond any
    // installer.
    const double bytes = size.toDouble(-1);
    // 1048576 passes, while 0 and 10.5 are refused. The upper limit lies below 2^53, where doubles
    // still hold whole numbers exactly, so the cast to qint64 loses nothing.
    if (!size.isDouble() || bytes <= 0 || bytes != std::floor(bytes) || bytes > 9.0e15)
        return R::failure(QStringLiteral("The update's manifest names no size"));
    // fromHex skips characters that are not hex digits, so 32 decoded bytes alone do not prove
    // clean text; the string must also have exactly 64 characters.
    if (hash.size() != crypto_hash_sha256_BYTES
        || object.value(QLatin1String("sha256")).toString().size() != 2 * crypto_hash_sha256_BYTES)
        return R::failure(QStringLiteral("The update's manifest names no SHA-256"));
    return UpdateManifest {version.toDouble(), qint64(bytes), hash};
}

} // namespace

QUrl UpdateManifest::url(const QUrl& installer)
{
    return withSuffix(installer, QStringLiteral(".manifest"));
}

// Built from the installer's address, not from the manifest's.
QUrl UpdateManifest::signatureUrl(const QUrl& installer)
{
    return withSuffix(installer, QStringLiteral(".manifest.sig"));
}

Result<UpdateManifest> UpdateManifest::verify(
    const QByteArray& text, const QByteArray& signature, const QByteArray& publisherKey, double expectedVersion)
{
    using R = Result<UpdateManifest>;
    // Returns 1 when already initialised, so repeated calls are fine and only a negative value is
    // a failure.
    if (sodium_init() < 0)
        return R::failure(QStringLiteral("The signature check cannot start"));
    const auto key = QByteArray::fromBase64Encoding(publisherKey.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The length must be checked here, because the verification below reads 32 bytes from the
    // pointer whatever the array holds.
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return R::failure(QStringLiteral("No publisher key is set, so no installer can be trusted"));
    const std::optional<QByteArray> detached = decodeSignature(signature);
    if (!detached)
        return R::failure(QStringLiteral("The manifest's signature is not a signature"));
    if (text.size() > kMaxManifestBytes)
        return R::failure(QStringLiteral("The update's manifest is too large"));
    // Zero means a match. The bytes must be exactly those downloaded: the same JSON with other
    // spacing would fail.
    const bool valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(detached->constData()),
                           reinterpret_cast<const unsigned char*>(text.constData()), quint64(text.size()),
                           reinterpret_cast<const unsigned char*>(key.decoded.constData()))
        == 0;
    if (!valid)
        return R::failure(QStringLiteral("The update's manifest is not signed by the publisher"));
    const R manifest = parse(text);
    if (!manifest)
        return manifest;
    // Both numbers come from the same decimal text, so an honest pair compares exactly.
    if (manifest->version != expectedVersion)
        return R::failure(QStringLiteral("The installer is for version %1, not %2")
                              .arg(manifest->version, 0, 'g', 15)
                              .arg(expectedVersion, 0, 'g', 15));
    return manifest;
}

// The size is compared before hashing, so a truncated file is refused without being read.
Status UpdateManifest::matches(const QString& filePath) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("The installer is missing"));
    if (file.size() != size)
        return Status::failure(QStringLiteral("The installer has %1 bytes, not %2").arg(file.size()).arg(size));
    if (sodium_init() < 0)
        return Status::failure(QStringLiteral("The installer check cannot start"));
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    qint64 read = 0;
    while (read < size) {
        // The last piece is cut to what remains: 2,500,000 bytes are read as 1,048,576 twice and
        // then 402,848.
        const QByteArray chunk = file.read(std::min(kHashChunkBytes, size - read));
        // An empty read before the full size means an error or a file that shrank; without this
        // return the loop would never end.
        if (chunk.isEmpty())
            return Status::failure(QStringLiteral("The installer cannot be read: %1").arg(file.errorString()));
        crypto_hash_sha256_update(
            &state, reinterpret_cast<const unsigned char*>(chunk.constData()), quint64(chunk.size()));
        read += chunk.size();
    }
    // The loop stops at the expected size, so bytes appended since the size check show up only
    // here.
    if (!file.atEnd())
        return Status::failure(QStringLiteral("The installer grew while it was checked"));
    // Sized beforehand, because the final step writes its 32 bytes straight into this buffer.
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    if (digest != sha256)
        return Status::failure(QStringLiteral("The installer is not the one the publisher signed"));
    return {};
}

} // namespace velmo
