#include "cloud/DeferredDocumentStore.h"
#include "prefs/Preferences.h"
#include "support/Await.h"
#include "support/GuiHelpers.h"
#include "support/TestContext.h"
#include "update/UpdateDialogs.h"
#include "update/VersionCheck.h"

#include <QLabel>
#include <QtTest>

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
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
