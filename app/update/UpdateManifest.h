#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QUrl>

namespace velmo {

// What the publisher vouches for about one installer: the version it installs, its size and its
// SHA-256. It is published beside the installer as a small JSON text,
//   {"version": 1.25, "size": 48213376, "sha256": "<64 hex digits>"}
// with a detached Ed25519 signature over exactly those bytes. Signing the version with the file
// keeps an older signed installer from being offered as a newer version.
struct UpdateManifest {
    double version = 0;
    qint64 size = 0;
    QByteArray sha256; // 32 raw bytes

    // The manifest published for the installer at `installer`: its address with ".manifest"
    // appended to its path, and the manifest's signature with ".manifest.sig" (a query, such as an
    // access token, stays as it is).
    static QUrl url(const QUrl& installer);
    static QUrl signatureUrl(const QUrl& installer);

    // The manifest in `text` when `signature` (64 raw bytes or their base64 text) is the publisher's
    // over exactly these bytes and it announces `expectedVersion`. `publisherKey` is the
    // publisher's public key in base64; an empty key trusts nothing.
    static Result<UpdateManifest> verify(
        const QByteArray& text, const QByteArray& signature, const QByteArray& publisherKey, double expectedVersion);

    // Whether the file at `filePath` is the installer this manifest describes: its size and its
    // SHA-256. Reads the whole file: call it off the UI thread for a large one.
    Status matches(const QString& filePath) const;
};

} // namespace velmo
