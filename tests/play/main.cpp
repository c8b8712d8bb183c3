#include "ChargeChild.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

QObject* makePricingTests();
QObject* makeOperationsTests();
QObject* makeCountdownTests();
QObject* makeChargeCrashTests();

// Runs every test class of the play area; re-run with the child flag it is the charging process
// the crash test kills.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String(velmo::test::kChargeChildFlag))
        return velmo::test::runChargeChild(arguments);
    int failed = 0;
    for (auto make : {makePricingTests, makeOperationsTests, makeCountdownTests, makeChargeCrashTests}) {
        std::unique_ptr<QObject> tests(make());
        failed += QTest::qExec(tests.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
