/*
 * Tests updating from the announced version to the running installer. The version tests write
 * documents to a Firestore emulator and let the check read them back. The download tests need no
 * emulator: a loopback server hands out an installer, its manifest and the manifest's signature,
 * made with a key pair generated on the spot. The tests of the download dialog publish files
 * first, then open the dialog and click its buttons, and at the end look at the installer file and
 * at a marker file that the installer script writes when it runs.
 */
#include "cloud/DeferredDocumentStore.h"
#include "prefs/Preferences.h"
#include "support/Await.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateInstall.h"
#include "update/UpdateManifest.h"
#include "update/VersionCheck.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <sodium.h>

using namespace velmo;
using test::await;

namespace {

// The program over a project of the Firestore emulator of its own, or over a port where nothing
// answers.
std::unique_ptr<test::TestContext> desk(const QString& project, const QString& documentsAt = {})
{
    // The setup captures by value because the context keeps it and runs it again at each restart,
    // long after this function has returned. Without `documentsAt` only the project id is set and
    // the endpoint's address stays as it is.
    return std::make_unique<test::TestContext>(test::at(2026, 12, 16, 14, 3, 7), [=](Assembly::Options& options) {
        DocumentStoreOptions store;
        store.endpoint.projectId = project;
        if (!documentsAt.isEmpty())
            store.endpoint = DocumentEndpoint::emulator(documentsAt, project);
        store.callTimeoutMs = 3000;
        options.documents = std::make_unique<DeferredDocumentStore>(store);
    });
}

// Writes one version document and waits for the store's answer. The id also goes into the file
// name of the address ("next" gives velmo-next.deb), so a test can tell which document was picked.
Status announce(AppContext& ctx, const QString& id, const DocumentValue& version)
{
    const DocumentFields fields {{"version", version},
                                 {"url", QStringLiteral("https://example.com/velmo-%1.deb").arg(id)},
                                 {"changelog", DocumentArray {QStringLiteral("Faster records"), QStringLiteral("Bookings")}}};
    return *await<Status>([&](auto done) {
        ctx.documents().replace(QString(kVersionCollection) + QLatin1Char('/') + id, fields, nullptr, done);
    });
}

// A publisher's key pair, made for the test.
struct Publisher {
    // Both arrays get their full size up front because libsodium writes through raw pointers and
    // does not grow them.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    Publisher()
    {
        // sodium_init() returns 1 when the library is already set up, so only a negative result is
        // an error; key pairs are made many times in one process.
        if (sodium_init() < 0)
            qFatal("libsodium could not be initialised");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray key() const { return publicKey.toBase64(); }
    // The manifest the publisher signs for `installer` as `version` (its size and SHA-256).
    static QByteArray manifest(const QByteArray& installer, const QString& version)
    {
        // The version goes in without quotes and so becomes a JSON number: "1.25" gives
        // {"version": 1.25, ...}. The signature covers these exact bytes, so the text served must
        // be the very text that was signed.
        return "{\"version\": " + version.toUtf8() + ", \"size\": " + QByteArray::number(installer.size())
            + ", \"sha256\": \"" + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\"}\n";
    }
    QByteArray sign(const QByteArray& file) const
    {
        // A detached signature has a fixed length and does not contain the message, so the length
        // pointer can be null. The result is raw bytes; callers that want text encode it.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(file.constData()), quint64(file.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

// A web server on the loopback serving files by path. A file can be served whole, cut off halfway
// (the connection closes after half of the announced length), stalled after its first part, or
// without end (no length announced, the body repeated until the client hangs up).
class FileServer : public QObject {
public:
    enum class Mode { Whole, Dropped, Stalled, Endless };

    FileServer()
    {
        // No port is given, so the system picks a free one and url() reads it back. Test programs
        // can run side by side without a clash.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                // The second word of the request is the path: "GET /good HTTP/1.1" gives "/good".
                // value(1) is empty when there is no second word, and such a request ends in the
                // 404 below.
                const QByteArray path = request.split(' ').value(1);
                if (!m_files.contains(path)) {
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                // value() returns a copy that the reference keeps alive until the handler ends.
                // The timers below fire after that, so they capture `body` by value.
                const auto& [body, mode] = m_files.value(path);
                if (mode == Mode::Endless) {
                    // Without a Content-Length the body lasts until the connection closes, so the
                    // client cannot tell from the header that too much is coming.
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                    // The timer belongs to the socket and stops with it.
                    auto* more = new QTimer(socket);
                    connect(more, &QTimer::timeout, socket, [socket, body] {
                        // Another copy is sent only while less than four copies wait in the
                        // buffer; without this limit a slow client would make the buffer grow on
                        // and on.
                        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * body.size())
                            socket->write(body);
                    });
                    more->start(5);
                    return;
                }
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                              + "\r\nConnection: close\r\n\r\n");
                if (mode == Mode::Whole) {
                    socket->write(body);
                    // disconnectFromHost() sends what is still buffered before it closes, so the
                    // body arrives whole.
                    socket->disconnectFromHost();
                } else if (mode == Mode::Dropped) {
                    // The header has announced the full size, so the close after half of it
                    // reaches the client as a broken transfer.
                    socket->write(body.left(body.size() / 2));
                    socket->disconnectFromHost();
                } else {
                    // In two parts: the web client reports progress at most every 100 ms.
                    socket->write(body.left(body.size() / 4));
                    // Sixteen more bytes and then silence: the server neither completes the body
                    // nor closes the connection.
                    QTimer::singleShot(300, socket, [socket, body] { socket->write(body.mid(body.size() / 4, 16)); });
                }
            });
        });
    }
    // A second call for the same path replaces its entry and leaves other paths alone, which lets
    // a test swap an installer under a manifest already published.
    void serve(const QByteArray& path, const QByteArray& body, Mode mode = Mode::Whole) { m_files[path] = {body, mode}; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

private:
    QTcpServer m_server;
    QHash<QByteArray, std::pair<QByteArray, Mode>> m_files;
};

// An installer whose only effect is a file: it writes `marker` when it runs.
QByteArray harmlessInstaller(const QString& marker)
{
    // The shell runs the echo line and skips the 64 KiB of '#' as a comment. The padding gives the
    // server enough bytes to cut or stall. The marker's path stands in single quotes, so it must
    // not contain one.
    return "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n" + QByteArray(64 * 1024, '#') + "\n";
}

// Serves `installer` at `path` with its manifest for `version`, signed by `publisher`.
void publish(FileServer& server, const Publisher& publisher, const QByteArray& path, const QByteArray& installer,
             const QString& version = QStringLiteral("1.25"), FileServer::Mode mode = FileServer::Mode::Whole)
{
    // Only the manifest is signed; the installer is tied to it through the size and hash inside.
    // `mode` applies to the installer alone, so the manifest and its signature arrive whole even
    // when the installer's transfer breaks.
    const QByteArray manifest = Publisher::manifest(installer, version);
    server.serve(path, installer, mode);
    server.serve(path + ".manifest", manifest);
    server.serve(path + ".manifest.sig", publisher.sign(manifest).toBase64());
}

// The offer is for 1.25 whatever lies at the address, so a manifest published for "1.2" disagrees
// with it.
VersionOffer offerAt(const QString& url)
{
    return VersionOffer {DocumentValue(1.25), url, {QStringLiteral("Faster records")}};
}

} // namespace

// The tests share no members: each one creates what it needs, so they can run alone or in another
// order. A method ending in _data fills the rows for the method of the same name, which Qt Test
// runs once per row.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void versionNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // -1: none
        QTest::newRow("three decimals") << "1.035" << 1.035;
        // The rows describe a reading of the first five characters: "1.0351-beta" counts as
        // "1.035", and the four characters of "1.03" are too few. The blank row has five with its
        // leading space, so there it is the space that must be refused and not the length.
        QTest::newRow("longer text") << "1.0351-beta" << 1.035;
        QTest::newRow("whole") << "10000" << 10000.0;
        QTest::newRow("two points") << "1.0.3" << -1.0;
        QTest::newRow("too short") << "1.03" << -1.0;
        QTest::newRow("exponent") << "1e+05" << -1.0;
        QTest::newRow("blank") << " 1.03" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }
    void versionNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        // value_or(-1) lets a missing number fail the comparison as -1 instead of reading an empty
        // optional.
        const std::optional<double> got = versionNumber(text);
        if (number < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(-1), number);
    }

    // Only a version above the running one counts, the newest first; the start-up check stores the
    // answer, leaves it alone for a version text that is no number, and stores false when it fails.
    void findsTheNewestVersionAbove()
    {
        // The time in the project id gives each run a project of its own, so documents left in the
        // emulator by an earlier run do not take part.
        auto tc = desk(QStringLiteral("demo-velmo-update-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        AppContext& ctx = tc->ctx();
        // 1.0 equals the running version and must not count. 1.2 is neither written last nor first
        // or last by id, so picking by position instead of by version would fail.
        QVERIFY(announce(ctx, "same", 1.0).ok());
        QVERIFY(announce(ctx, "next", 1.2).ok());
        QVERIFY(announce(ctx, "between", 1.1).ok());
        const auto found = *await<Result<std::optional<VersionOffer>>>(
            [&](auto done) { findNewerVersion(ctx.documents(), QStringLiteral("1.000"), nullptr, done); });
        // error() is asked for only after a failure, since the message may be built even when the
        // check passes.
        QVERIFY2(found.ok(), qPrintable(found.ok() ? QString() : found.error()));
        QVERIFY(found->has_value());
        QCOMPARE((*found)->version.toDouble(), 1.2);
        QCOMPARE((*found)->url, QStringLiteral("https://example.com/velmo-next.deb"));
        QCOMPARE((*found)->changelog, (QStringList {"Faster records", "Bookings"}));

        bool checked = false;
        // The callback writes to a local variable, so each check is waited for before the next one
        // starts.
        checkForNewVersion(ctx, QStringLiteral("1.000"), [&] { checked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(checked, test::kAwaitMs);
        // The fallback is the opposite of the expected value, so a preference that was never
        // stored fails the comparison too. The other reads of this preference do the same.
        QCOMPARE(ctx.prefs().get(pref::newVersion, false), true);
        checked = false;
        // 1.200 equals the newest announced version, so nothing lies above it and the stored true
        // must turn into false.
        checkForNewVersion(ctx, QStringLiteral("1.200"), [&] { checked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(checked, test::kAwaitMs);
        QCOMPARE(ctx.prefs().get(pref::newVersion, true), false);
        // Set back to true by hand, so that a check which wrongly stored false would show.
        ctx.prefs().set(pref::newVersion, true);
        checked = false;
        checkForNewVersion(ctx, QStringLiteral("1.0.3"), [&] { checked = true; });
        QTRY_VERIFY(checked);
        QCOMPARE(ctx.prefs().get(pref::newVersion, false), true);

        auto offline = desk(QStringLiteral("demo-velmo-update"), QStringLiteral("127.0.0.1:9"));
        // Starts from true, so the false stored after the failed lookup is a real change.
        offline->ctx().prefs().set(pref::newVersion, true);
        checked = false;
        checkForNewVersion(offline->ctx(), QStringLiteral("1.000"), [&] { checked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(checked, test::kAwaitMs);
        QCOMPARE(offline->ctx().prefs().get(pref::newVersion, true), false);
    }

    // "Update App": the three answers.
    void onDemandDialogs()
    {
        auto tc = desk(QStringLiteral("demo-velmo-dialogs-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        AppContext& ctx = tc->ctx();
        // One announced version serves all three cases: 9.999 lies above 1.25, 1.0.3 is no number,
        // and 1.000 lies below it.
        QVERIFY(announce(ctx, "next", 1.25).ok());
        QWidget page;
        page.resize(800, 600);
        page.show();
        const auto message = [](QDialog* dialog) {
            return test::find<QLabel>(dialog, QStringLiteral("updateMessage"))->text();
        };

        checkForUpdate(ctx, &page, QStringLiteral("9.999"));
        QDialog* latest = test::waitForDialog(QStringLiteral("latestVersionDialog"), test::kAwaitMs);
        QVERIFY(latest);
        QCOMPARE(qobject_cast<BarrierDialog*>(latest)->titleLabel()->text(), QStringLiteral("Update PELK"));
        QCOMPARE(message(latest), QStringLiteral("Running The Latest Version\nVersion 9.999"));
        latest->reject();

        // The store can be reached here, yet a running version that is no number is expected to
        // end in the "No Internet Access" text.
        checkForUpdate(ctx, &page, QStringLiteral("1.0.3"));
        QDialog* failed = test::waitForDialog(QStringLiteral("updateFailedDialog"), test::kAwaitMs);
        QVERIFY(failed);
        QCOMPARE(qobject_cast<BarrierDialog*>(failed)->titleLabel()->text(), QStringLiteral("Update Failed"));
        QCOMPARE(message(failed), QStringLiteral("No Internet Access"));
        failed->reject();

        checkForUpdate(ctx, &page, QStringLiteral("1.000"));
        auto* update = qobject_cast<BarrierDialog*>(test::waitForDialog(QStringLiteral("updateDialog"), test::kAwaitMs));
        QVERIFY(update);
        QCOMPARE(update->titleLabel()->text(), QStringLiteral("Update to Version 1.25"));
        QVERIFY(!update->isDismissible());
        update->close();
    }

    void progressAndAddresses()
    {
        // The argument is a share from 0 to 1, shown as a percentage with two fixed decimals, so 0
        // gives "0.00%" and not "0%".
        QCOMPARE(progressText(0.4527), QStringLiteral("45.27%"));
        QCOMPARE(progressText(0), QStringLiteral("0.00%"));
        QCOMPARE(progressText(1), QStringLiteral("100.00%"));
        // The manifest sits beside the installer; an access token in the query stays the installer's.
        const QUrl installer(QStringLiteral("https://dl.test/v/velmo%20setup?token=a.b"));
        // The suffix belongs at the end of the path, before the '?'. Added to the whole address it
        // would become part of the token and the request would still name the installer. The
        // encoded space must stay encoded.
        QCOMPARE(UpdateManifest::url(installer), QUrl(QStringLiteral("https://dl.test/v/velmo%20setup.manifest?token=a.b")));
        QCOMPARE(UpdateManifest::signatureUrl(installer),
                 QUrl(QStringLiteral("https://dl.test/v/velmo%20setup.manifest.sig?token=a.b")));
        QCOMPARE(QFileInfo(installerPath()).fileName(), QStringLiteral("update"));
        QCOMPARE(QFileInfo(installerPath()).dir().dirName(), QCoreApplication::applicationName());
    }

    // The publisher signs the version together with the installer's size and SHA-256: only a
    // manifest of the publisher's, for the announced version, vouches for a file, and only for the
    // very file it describes.
    void manifests_data()
    {
        // manifests() compares `change` literally, so a new kind of row needs a branch there. A
        // text without a branch alters nothing, as the empty one does.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("base64 signature") << "" << true;
        QTest::newRow("raw signature") << "raw" << true;
        QTest::newRow("older signed installer offered as newer") << "older" << false;
        QTest::newRow("manifest changed after signing") << "manifest tampered" << false;
        QTest::newRow("another publisher") << "other key" << false;
        QTest::newRow("no publisher key in this build") << "no key" << false;
        QTest::newRow("signature is not one") << "garbage" << false;
        QTest::newRow("not a manifest") << "not json" << false;
        QTest::newRow("file changed after signing") << "file tampered" << false;
        QTest::newRow("file cut short") << "short" << false;
        QTest::newRow("no file") << "missing" << false;
    }
    void manifests()
    {
        QFETCH(QString, change);
        QFETCH(bool, trusted);
        const Publisher publisher;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("update"));
        const QByteArray file = harmlessInstaller(dir.filePath(QStringLiteral("ran")));
        // In the "older" row everything is properly signed, but for 1.2 while 1.25 is asked for,
        // so only the version can give it away.
        QByteArray manifest = Publisher::manifest(file, change == "older" ? QStringLiteral("1.2") : QStringLiteral("1.25"));
        // Replaced before the signing, so the signature fits and only the format is left to
        // refuse.
        if (change == "not json")
            manifest = "version 1.25";
        // The line break is part of the test: base64 text that ends in one must still be accepted.
        QByteArray signature = publisher.sign(manifest).toBase64() + "\n";
        QByteArray key = publisher.key();
        QByteArray written = file;
        // These changes come after the signing. Each row alters just one of manifest, signature,
        // key or file, so a refusal can be traced to that one.
        if (change == "raw")
            signature = publisher.sign(manifest);
        else if (change == "manifest tampered")
            manifest.replace("1.25", "9.25");
        else if (change == "other key")
            key = Publisher().key();
        else if (change == "no key")
            key.clear();
        else if (change == "garbage")
            signature = "not a signature";
        else if (change == "file tampered")
            written[10] = 'X';
        else if (change == "short")
            written.chop(1);
        // "file tampered" turns the 'e' of echo into 'X' and keeps the length, so only the hash
        // can reveal it; "short" changes the size as well.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(written);
        out.close();
        if (change == "missing")
            QFile::remove(path);
        // verify() judges the manifest, its signature and the version, and only then does
        // matches() judge the file. A refusal by the first is turned into a Status, so both kinds
        // end in the one comparison below.
        const Result<UpdateManifest> verified = UpdateManifest::verify(manifest, signature, key, 1.25);
        const Status matches = verified ? verified->matches(path) : Status::of(verified);
        QVERIFY2(matches.ok() == trusted, qPrintable(matches.error()));
        // A refused manifest leaves no value to read, so the size is looked at only in the trusted
        // rows.
        if (trusted)
            QCOMPARE(verified->size, qint64(file.size()));
    }

    // "Update" downloads the signed manifest and then the installer, "Install" starts only the
    // whole installer the publisher vouched for, for the announced version; any other shows
    // "Update Failed", runs nothing and keeps the dialog. However the download ends, the newer
    // version is no longer announced.
    void downloadAndInstall_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedByPublisher");
        QTest::addColumn<bool>("plainHttpAllowed");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("started");
        // This is the only row that goes through; each of the others spoils one thing about the
        // files or the options.
        QTest::newRow("signed") << "/good" << true << true << true << true;
        QTest::newRow("signed by another") << "/other" << true << true << false << false;
        QTest::newRow("older version's signed installer") << "/older" << true << true << false << false;
        QTest::newRow("installer swapped on the server") << "/swapped" << true << true << false << false;
        QTest::newRow("no manifest published") << "/unsigned" << true << true << false << false;
        QTest::newRow("server drops mid-download") << "/dropped" << true << true << false << false;
        // This row and the next use the files of the first one, so their refusal comes from the
        // options alone.
        QTest::newRow("build without a publisher key") << "/good" << false << true << false << false;
        QTest::newRow("plain http in production") << "/good" << true << false << false << false;
    }
    void downloadAndInstall()
    {
        QFETCH(QString, path);
        QFETCH(bool, signedByPublisher);
        QFETCH(bool, plainHttpAllowed);
        QFETCH(bool, downloaded);
        QFETCH(bool, started);
        test::TestContext tc(test::at(2026, 12, 16, 14, 3, 7));
        AppContext& ctx = tc.ctx();
        QList<int> endings;
        // The end of the program is recorded here instead of carried out, so the test can check
        // its exit code and its time.
        ctx.setProgramEnd([&](int code) { endings << code; });
        ctx.prefs().set(pref::newVersion, true);
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("installer-ran"));
        const QByteArray installer = harmlessInstaller(marker);
        const Publisher publisher;
        FileServer server;
        publish(server, publisher, "/good", installer);
        // A fresh key pair signs these files, while the dialog is given the key of `publisher`.
        publish(server, Publisher(), "/other", installer);
        publish(server, publisher, "/older", installer, QStringLiteral("1.2"));
        publish(server, publisher, "/swapped", installer);
        // Replaces only the installer. The manifest and signature published for it stay, and the
        // extra line makes both size and hash disagree with them.
        server.serve("/swapped", harmlessInstaller(marker) + "echo more\n");
        // Nothing is served beside this installer, so a request for its manifest gets a 404.
        server.serve("/unsigned", installer);
        publish(server, publisher, "/dropped", installer, QStringLiteral("1.25"), FileServer::Mode::Dropped);

        QWidget page;
        page.resize(800, 600);
        page.show();
        UpdateDialog::Options options;
        // The "velmo" folder is not created here, so the successful row also shows that the
        // download creates it.
        options.installerPath = dir.filePath(QStringLiteral("velmo/update"));
        options.publisherKey = signedByPublisher ? publisher.key() : QByteArray();
        options.allowPlainHttp = plainHttpAllowed;
        auto* dialog = new UpdateDialog(ctx, offerAt(server.url(path)), options, &page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog deletes itself when it closes. `alive` then turns null, while `dialog` would
        // be left dangling.
        QPointer<UpdateDialog> alive(dialog);
        // open() returns at once, where exec() would block the clicks that follow.
        dialog->open();
        // The button is still hidden; find() falls back to a hidden widget when no visible one has
        // the name.
        auto* install = test::find<QPushButton>(dialog, QStringLiteral("installButton"));
        auto* bar = test::find<QProgressBar>(dialog, QStringLiteral("updateProgress"));
        QVERIFY(!install->isVisible());

        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("updateButton")), Qt::LeftButton);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Updating to Version 1.25"));
        // Assistive technology reads the new title, not the first one.
        QCOMPARE(test::accessibleNameOf(dialog->titleLabel()), QStringLiteral("Updating to Version 1.25"));
        QCOMPARE(bar->maximum(), 0); // indeterminate until a share is known
        // The install button appears after a failed download as well, so it marks the end of the
        // download and not its success.
        QTRY_VERIFY_WITH_TIMEOUT(install->isVisible(), test::kAwaitMs);
        QCOMPARE(ctx.prefs().get(pref::newVersion, true), false);
        QCOMPARE(QFile::exists(options.installerPath), downloaded);
        if (downloaded) {
            QCOMPARE(test::find<QLabel>(dialog, QStringLiteral("updateProgressText"))->text(), QStringLiteral("100.00%"));
            QVERIFY(bar->property("complete").toBool());
        }

        // Clicked in the failing rows too, where it must report the error and start nothing.
        QTest::mouseClick(install, Qt::LeftButton);
        if (started) {
            // The marker is written by the script itself, so it proves that the installer really
            // ran.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), test::kAwaitMs);
            // The program must outlive the start of the installer. It ends with code 0 only later,
            // and the 7000 ms below leave two seconds of margin.
            QVERIFY(endings.isEmpty());
            // The installer runs: nothing is left to cancel.
            QVERIFY(!test::find<QPushButton>(dialog, QStringLiteral("cancelButton"))->isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(endings, QList<int> {0}, 7000); // five seconds later
        } else {
            QVERIFY(test::waitForToast(QStringLiteral("error"), QStringLiteral("Update Failed")));
            QVERIFY(alive && alive->isVisible());
            // An absence cannot be waited for, so a wrongly started script gets 200 ms to leave
            // its marker.
            QTest::qWait(200);
            QVERIFY(!QFile::exists(marker));
            QVERIFY(endings.isEmpty());
        }
        // Deletes a dialog that is still open; if it has already gone, the pointer is null and
        // nothing happens.
        delete alive;
    }

    // "Install" and then "Cancel" before the installer started: nothing starts and the program
    // keeps running.
    void cancelAfterInstall()
    {
        test::TestContext tc(test::at(2026, 12, 16, 14, 3, 7));
        AppContext& ctx = tc.ctx();
        QList<int> endings;
        ctx.setProgramEnd([&](int code) { endings << code; });
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("installer-ran"));
        const Publisher publisher;
        FileServer server;
        publish(server, publisher, "/good", harmlessInstaller(marker));
        QWidget page;
        page.resize(800, 600);
        page.show();
        // The values fill the fields by position: installer path, publisher's key, plain http
        // allowed. Reordering the fields of Options would break this.
        UpdateDialog::Options options {dir.filePath(QStringLiteral("velmo/update")), publisher.key(), true};
        auto* dialog = new UpdateDialog(ctx, offerAt(server.url(QStringLiteral("/good"))), options, &page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<UpdateDialog> alive(dialog);
        dialog->open();
        auto* install = test::find<QPushButton>(dialog, QStringLiteral("installButton"));
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("updateButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(install->isVisible(), test::kAwaitMs);
        // Without a downloaded installer nothing could start anyway, and the checks below would
        // pass without proving anything.
        QVERIFY(QFile::exists(options.installerPath));

        // The check runs on a worker; "Cancel" comes before its answer is back on the UI thread.
        install->click();
        // The test does not return to the event loop between the two clicks, so a queued answer
        // has no chance to arrive first.
        test::find<QPushButton>(dialog, QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!alive);
        // The check has answered; had it started the installer, the script would have run by now.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(test::kAwaitMs));
        // Runs the event loop so that an answer queued by the worker is delivered, and gives a
        // started script time to write its marker.
        QTest::qWait(500);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(endings.isEmpty());
        // A cancelled install must not be reported as a failed one. contains() compares both kind
        // and text, so other toasts do not matter.
        QVERIFY(!test::visibleToasts().contains(test::ToastInfo {QStringLiteral("error"), QStringLiteral("Update Failed")}));
    }

    // A server that sends more than the manifest's size is cut off there, not read to its end,
    // and leaves no installer.
    void downloadStopsAtTheManifestSize()
    {
        test::TestContext tc(test::at(2026, 12, 16, 14, 3, 7));
        AppContext& ctx = tc.ctx();
        QTemporaryDir dir;
        const Publisher publisher;
        const QByteArray installer = harmlessInstaller(dir.filePath(QStringLiteral("ran")));
        FileServer server;
        // The manifest states the size of one copy of the installer, while the server goes on
        // repeating it.
        publish(server, publisher, "/endless", installer, QStringLiteral("1.25"), FileServer::Mode::Endless);
        UpdateDownload::Options options;
        options.url = QUrl(server.url(QStringLiteral("/endless")));
        options.version = 1.25;
        options.publisherKey = publisher.key();
        options.installerPath = dir.filePath(QStringLiteral("velmo/update"));
        options.allowPlainHttp = true;
        // The download is used without its dialog, so its result and error text can be read
        // directly.
        UpdateDownload download(ctx, options);
        QSignalSpy finished(&download, &UpdateDownload::finished);
        download.start();
        // The server does not end the body by itself, so a download that waited for the end would
        // run into this timeout.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, test::kAwaitMs);
        QCOMPARE(finished.first().first().toBool(), false);
        // The error must name the size from the manifest, which shows that this limit stopped the
        // download and not some other failure.
        QVERIFY2(download.error().contains(QString::number(installer.size())), qPrintable(download.error()));
        QVERIFY(!QFile::exists(options.installerPath));
    }

    // "Cancel" mid-download stops it, closes the dialog, leaves no installer, and the newer
    // version is no longer announced.
    void cancelMidDownload()
    {
        test::TestContext tc(test::at(2026, 12, 16, 14, 3, 7));
        AppContext& ctx = tc.ctx();
        ctx.prefs().set(pref::newVersion, true);
        QTemporaryDir dir;
        const Publisher publisher;
        const QByteArray installer = harmlessInstaller(dir.filePath(QStringLiteral("ran")));
        FileServer server;
        // The server leaves this body unfinished, so the download cannot complete before the test
        // clicks "Cancel".
        publish(server, publisher, "/slow", installer, QStringLiteral("1.25"), FileServer::Mode::Stalled);
        QWidget page;
        page.resize(800, 600);
        page.show();
        UpdateDialog::Options options {dir.filePath(QStringLiteral("update")), publisher.key(), true};
        auto* dialog = new UpdateDialog(ctx, offerAt(server.url(QStringLiteral("/slow"))), options, &page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<UpdateDialog> alive(dialog);
        dialog->open();
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("updateButton")), Qt::LeftButton);
        auto* percent = test::find<QLabel>(dialog, QStringLiteral("updateProgressText"));
        // Waits for the first progress after the quarter sent at once. Any text other than "0.00%"
        // ends the wait, even an empty one, so the next line checks that it is a percentage.
        QTRY_VERIFY_WITH_TIMEOUT(percent->text() != QStringLiteral("0.00%"), test::kAwaitMs);
        QVERIFY(percent->text().endsWith(QLatin1Char('%')));
        // The dialog is the download's parent, so it can be found by type. It must still be
        // running, or the click below would cancel nothing.
        auto* download = dialog->findChild<UpdateDownload*>();
        QVERIFY2(download->running(), qPrintable(download->error()));
        // A running download leaves the announcement alone; it is withdrawn only once the download
        // has ended, here through "Cancel".
        QCOMPARE(ctx.prefs().get(pref::newVersion, false), true);

        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QCOMPARE(ctx.prefs().get(pref::newVersion, true), false);
        // The installer's path lies directly in this folder, because the listing does not look
        // into subfolders. Checking for any file also catches a partial download left under
        // another name.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

// Creates the application object that the widgets need and runs the test slots. The .moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
