#include "TestContext.h"

#include "OfflineDocumentStore.h"
#include "SilentAlarm.h"
#include "core/AccountProvider.h"

#include <QDir>
#include <QtTest>

namespace velmo::test {

DateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return DateTime::fromLocal(year, month, day, hour, minute, second);
}

TestContext::TestContext(DateTime now, Setup setup) : m_dirPath(m_dir.path()), m_now(now), m_setup(std::move(setup))
{
    restart();
}

TestContext::~TestContext() = default;

AppPaths TestContext::paths() const
{
    AppPaths p;
    p.dataDir = m_dirPath + QStringLiteral("/data");
    p.configDir = m_dirPath + QStringLiteral("/config");
    QDir().mkpath(p.dataDir);
    QDir().mkpath(p.configDir);
    return p;
}

void TestContext::restart()
{
    const DateTime now = m_clock ? m_clock->now() : m_now;
    m_app.reset();
    auto clock = std::make_unique<ManualClock>(now);
    m_clock = clock.get();
    Assembly::Options options;
    options.clock = std::move(clock);
    options.paths = paths();
    options.seedInBackground = false;
    options.alarm = std::make_unique<SilentAlarm>();
    // The desk as a signed-in owner sees it; a setup that clears this gets the real sign-in.
    options.account = std::make_unique<FixedAccount>(QStringLiteral("desk-owner"));
    // No test reaches the real cloud; those about it put an emulator's store here.
    options.documents = std::make_unique<OfflineDocumentStore>();
    if (m_setup)
        m_setup(options);
    auto created = Assembly::create(std::move(options));
    if (!created)
        qFatal("Test context: %s", qPrintable(created.error()));
    m_app = std::move(created).value();
}

} // namespace velmo::test
