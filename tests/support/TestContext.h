#pragma once

#include "core/Clock.h"
#include "startup/Assembly.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace velmo::test {

// A local date-time on a fixed day, for tests that need a "now".
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The program assembled over temporary folders with a manual clock, a silent alarm and a fixed
// signed-in account (a setup that clears `options.account` gets the real sign-in); seeding runs
// on the calling thread so the seed rows exist when the constructor returns. `setup` may put fakes
// in place of further services; it runs again at every restart.
class TestContext {
public:
    using Setup = std::function<void(Assembly::Options&)>;

    explicit TestContext(DateTime now = at(2026, 12, 16, 14, 3, 7), Setup setup = {});
    ~TestContext();

    Assembly& app() { return *m_app; }
    AppContext& ctx() { return m_app->ctx(); }
    ManualClock& clock() { return *m_clock; }
    const QString& dir() const { return m_dirPath; }
    AppPaths paths() const;

    // Builds the program anew over the same folders (a restart of the program).
    void restart();

private:
    QTemporaryDir m_dir;
    QString m_dirPath;
    ManualClock* m_clock = nullptr;
    std::unique_ptr<Assembly> m_app;
    DateTime m_now;
    Setup m_setup;
};

} // namespace velmo::test
