#include "cloud/DeferredDocumentStore.h"
#include "prefs/Preferences.h"
#include "support/Await.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateInstall.h"
#include "update/VersionCheck.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace velmo;
using test::await;

namespace {

// The program over a project of the Firestore emulator of its own, or over a port where nothing
// answers.
std::unique_ptr<test::TestContext> desk(const QString& project, const QString& documentsAt = {})
{
    return std::make_unique<test::TestContext>(test::at(2026, 12, 16, 14, 3, 7), [=](Assembly::Options& options) {
        DocumentStoreOptions store;
        store.endpoint.projectId = project;
        if (!documentsAt.isEmpty())
            store.endpoint = DocumentEndpoint::emulator(documentsAt, project);
        store.callTimeoutMs = 3000;
        options.documents = std::make_unique<DeferredDocumentStore>(store);
    });
}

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
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    Publisher()
    {
        if (sodium_init() < 0)
            qFatal("libsodium could not be initialised");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray key() const { return publicKey.toBase64(); }
    QByteArray sign(const QByteArray& file) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(file.constData()), quint64(file.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

// A web server on the loopback serving files by path. A file can be served whole, cut off halfway
// (the connection closes after half of the announced length), or stalled after its first part.
class FileServer : public QObject {
public:
    enum class Mode { Whole, Dropped, Stalled };

    FileServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                const QByteArray path = request.split(' ').value(1);
                if (!m_files.contains(path)) {
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                const auto& [body, mode] = m_files.value(path);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                              + "\r\nConnection: close\r\n\r\n");
                if (mode == Mode::Whole) {
                    socket->write(body);
                    socket->disconnectFromHost();
                } else if (mode == Mode::Dropped) {
                    socket->write(body.left(body.size() / 2));
                    socket->disconnectFromHost();
                } else {
                    // In two parts: the web client reports progress at most every 100 ms.
                    socket->write(body.left(body.size() / 4));
                    QTimer::singleShot(300, socket, [socket, body] { socket->write(body.mid(body.size() / 4, 16)); });
                }
            });
        });
    }
    void serve(const QByteArray& path, const QByteArray& body, Mode mode = Mode::Whole) { m_files[path] = {body, mode}; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

private:
    QTcpServer m_server;
    QHash<QByteArray, std::pair<QByteArray, Mode>> m_files;
};

// An installer whose only effect is a file: it writes `marker` when it runs.
QByteArray harmlessInstaller(const QString& marker)
{
    return "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n" + QByteArray(64 * 1024, '#') + "\n";
}

VersionOffer offerAt(const QString& url)
{
    return VersionOffer {DocumentValue(1.25), url, {QStringLiteral("Faster records")}};
}

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void versionNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // -1: none
        QTest::newRow("three decimals") << "1.035" << 1.035;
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
        auto tc = desk(QStringLiteral("demo-velmo-update-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        AppContext& ctx = tc->ctx();
        QVERIFY(announce(ctx, "same", 1.0).ok());
        QVERIFY(announce(ctx, "next", 1.2).ok());
        QVERIFY(announce(ctx, "between", 1.1).ok());
        const auto found = *await<Result<std::optional<VersionOffer>>>(
            [&](auto done) { findNewerVersion(ctx.documents(), QStringLiteral("1.000"), nullptr, done); });
        QVERIFY2(found.ok(), qPrintable(found.ok() ? QString() : found.error()));
        QVERIFY(found->has_value());
        QCOMPARE((*found)->version.toDouble(), 1.2);
        QCOMPARE((*found)->url, QStringLiteral("https://example.com/velmo-next.deb"));
        QCOMPARE((*found)->changelog, (QStringList {"Faster records", "Bookings"}));

        bool checked = false;
        checkForNewVersion(ctx, QStringLiteral("1.000"), [&] { checked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(checked, test::kAwaitMs);
        QCOMPARE(ctx.prefs().get(pref::newVersion, false), true);
        checked = false;
        checkForNewVersion(ctx, QStringLiteral("1.200"), [&] { checked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(checked, test::kAwaitMs);
        QCOMPARE(ctx.prefs().get(pref::newVersion, true), false);
        ctx.prefs().set(pref::newVersion, true);
        checked = false;
        checkForNewVersion(ctx, QStringLiteral("1.0.3"), [&] { checked = true; });
        QTRY_VERIFY(checked);
        QCOMPARE(ctx.prefs().get(pref::newVersion, false), true);

        auto offline = desk(QStringLiteral("demo-velmo-update"), QStringLiteral("127.0.0.1:9"));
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
        QCOMPARE(progressText(0.4527), QStringLiteral("45.27%"));
        QCOMPARE(progressText(0), QStringLiteral("0.00%"));
        QCOMPARE(progressText(1), QStringLiteral("100.00%"));
        // The signature sits beside the installer; an access token in the query stays the installer's.
        QCOMPARE(signatureUrl(QUrl(QStringLiteral("https://dl.test/v/velmo%20setup?token=a.b"))),
                 QUrl(QStringLiteral("https://dl.test/v/velmo%20setup.sig?token=a.b")));
        QCOMPARE(QFileInfo(installerPath()).fileName(), QStringLiteral("update"));
        QCOMPARE(QFileInfo(installerPath()).dir().dirName(), QCoreApplication::applicationName());
    }

    void signatures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("raw signature") << "" << true;
        QTest::newRow("base64 signature") << "base64" << true;
        QTest::newRow("another publisher") << "other key" << false;
        QTest::newRow("file changed after signing") << "tampered" << false;
        QTest::newRow("no publisher key in this build") << "no key" << false;
        QTest::newRow("signature is not one") << "garbage" << false;
        QTest::newRow("no file") << "missing" << false;
    }
    void signatures()
    {
        QFETCH(QString, change);
        QFETCH(bool, trusted);
        const Publisher publisher;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("update"));
        const QByteArray file = harmlessInstaller(dir.filePath(QStringLiteral("ran")));
        QByteArray signature = publisher.sign(file);
        QByteArray key = publisher.key();
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(change == "tampered" ? file + "rm -rf ~\n" : file);
        out.close();
        if (change == "base64")
            signature = signature.toBase64() + "\n";
        else if (change == "other key")
            key = Publisher().key();
        else if (change == "no key")
            key.clear();
        else if (change == "garbage")
            signature = "not a signature";
        else if (change == "missing")
            QFile::remove(path);
        const Status verified = verifyInstaller(path, signature, key);
        QVERIFY2(verified.ok() == trusted, qPrintable(verified.error()));
    }

    // "Update" downloads the installer and its signature, "Install" starts only a validly signed,
    // whole installer; any other shows "Update Failed", runs nothing and keeps the dialog. However
    // the download ends, the newer version is no longer announced.
    void downloadAndInstall_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedByPublisher");
        QTest::addColumn<bool>("plainHttpAllowed");
        QTest::addColumn<bool>("started");
        QTest::newRow("signed") << "/good" << true << true << true;
        QTest::newRow("signed by another") << "/other" << true << true << false;
        QTest::newRow("no signature published") << "/unsigned" << true << true << false;
        QTest::newRow("server drops mid-download") << "/dropped" << true << true << false;
        QTest::newRow("build without a publisher key") << "/good" << false << true << false;
        QTest::newRow("plain http in production") << "/good" << true << false << false;
    }
    void downloadAndInstall()
    {
        QFETCH(QString, path);
        QFETCH(bool, signedByPublisher);
        QFETCH(bool, plainHttpAllowed);
        QFETCH(bool, started);
        test::TestContext tc(test::at(2026, 12, 16, 14, 3, 7));
        AppContext& ctx = tc.ctx();
        QList<int> endings;
        ctx.setProgramEnd([&](int code) { endings << code; });
        ctx.prefs().set(pref::newVersion, true);
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("installer-ran"));
        const QByteArray installer = harmlessInstaller(marker);
        const Publisher publisher;
        FileServer server;
        server.serve("/good", installer);
        server.serve("/good.sig", publisher.sign(installer).toBase64());
        server.serve("/other", installer);
        server.serve("/other.sig", Publisher().sign(installer));
        server.serve("/unsigned", installer);
        server.serve("/dropped", installer, FileServer::Mode::Dropped);
        server.serve("/dropped.sig", publisher.sign(installer));

        QWidget page;
        page.resize(800, 600);
        page.show();
        UpdateDialog::Options options;
        options.installerPath = dir.filePath(QStringLiteral("velmo/update"));
        options.publisherKey = signedByPublisher ? publisher.key() : QByteArray();
        options.allowPlainHttp = plainHttpAllowed;
        auto* dialog = new UpdateDialog(ctx, offerAt(server.url(path)), options, &page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<UpdateDialog> alive(dialog);
        dialog->open();
        auto* install = test::find<QPushButton>(dialog, QStringLiteral("installButton"));
        auto* bar = test::find<QProgressBar>(dialog, QStringLiteral("updateProgress"));
        QVERIFY(!install->isVisible());

        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("updateButton")), Qt::LeftButton);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Updating to Version 1.25"));
        // Assistive technology reads the new title, not the first one.
        QCOMPARE(test::accessibleNameOf(dialog->titleLabel()), QStringLiteral("Updating to Version 1.25"));
        QCOMPARE(bar->maximum(), 0); // indeterminate until a share is known
        QTRY_VERIFY_WITH_TIMEOUT(install->isVisible(), test::kAwaitMs);
        QCOMPARE(ctx.prefs().get(pref::newVersion, true), false);
        const bool whole = QFile::exists(options.installerPath);
        QCOMPARE(whole, (path == "/good" || path == "/other") && plainHttpAllowed);
        if (whole) {
            QCOMPARE(test::find<QLabel>(dialog, QStringLiteral("updateProgressText"))->text(), QStringLiteral("100.00%"));
            QVERIFY(bar->property("complete").toBool());
        }

        QTest::mouseClick(install, Qt::LeftButton);
        if (started) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), test::kAwaitMs);
            QVERIFY(endings.isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(endings, QList<int> {0}, 7000); // five seconds later
        } else {
            QVERIFY(test::waitForToast(QStringLiteral("error"), QStringLiteral("Update Failed")));
            QVERIFY(alive && alive->isVisible());
            QTest::qWait(200);
            QVERIFY(!QFile::exists(marker));
            QVERIFY(endings.isEmpty());
        }
        delete alive;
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
        server.serve("/slow", installer, FileServer::Mode::Stalled);
        server.serve("/slow.sig", publisher.sign(installer));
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
        QTRY_VERIFY_WITH_TIMEOUT(percent->text() != QStringLiteral("0.00%"), test::kAwaitMs);
        QVERIFY(percent->text().endsWith(QLatin1Char('%')));
        auto* download = dialog->findChild<UpdateDownload*>();
        QVERIFY2(download->running(), qPrintable(download->error()));
        QCOMPARE(ctx.prefs().get(pref::newVersion, false), true);

        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QCOMPARE(ctx.prefs().get(pref::newVersion, true), false);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
