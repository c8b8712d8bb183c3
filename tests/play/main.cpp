#include "ChargeChild.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QtTest>

#include <memory>

QObject* makePricingTests();
QObject* makeOperationsTests();
QObject* makeCountdownTests();
QObject* makeChargeCrashTests();

namespace {

// Whether `tests` has one of the test functions named on the command line (all do when none is).
bool selected(const QObject& tests, const QStringList& arguments)
{
    QStringList names;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(u'-')) {
            // Options that take a value: skip the value too.
            if (a == u"-o" || a == u"-maxwarnings" || a == u"-eventdelay" || a == u"-keydelay" || a == u"-mousedelay")
                ++i;
            continue;
        }
        names << a.section(u':', 0, 0);
    }
    if (names.isEmpty())
        return true;
    const QMetaObject* meta = tests.metaObject();
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m)
        if (names.contains(QString::fromLatin1(meta->method(m).name())))
            return true;
    return false;
}

} // namespace

// Runs every test class of the play area (or those holding the functions named on the command
// line); re-run with the child flag it is the charging process the crash test kills.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String(velmo::test::kChargeChildFlag))
        return velmo::test::runChargeChild(arguments);
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String(velmo::test::kStartChildFlag))
        return velmo::test::runStartChild(arguments);
    int failed = 0;
    for (auto make : {makePricingTests, makeOperationsTests, makeCountdownTests, makeChargeCrashTests}) {
        std::unique_ptr<QObject> tests(make());
        if (selected(*tests, arguments))
            failed += QTest::qExec(tests.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
