#pragma once

#include "core/Clock.h"
#include "startup/AppContext.h"

#include <QTemporaryDir>

#include <memory>

namespace velmo::test {

// A local date-time on a fixed day, for tests that need a "now".
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A fresh AppContext over temporary folders with a manual clock; seeding runs on the calling thread
// so the seed rows exist when create() returns.
class TestContext {
public:
    explicit TestContext(DateTime now = at(2026, 12, 16, 14, 3, 7));
    ~TestContext();

    AppContext& ctx() { return *m_ctx; }
    ManualClock& clock() { return *m_clock; }
    const QString& dir() const { return m_dirPath; }
    AppPaths paths() const;

    // Builds a new context over the same folders (a restart of the program).
    void restart();

private:
    QTemporaryDir m_dir;
    QString m_dirPath;
    ManualClock* m_clock = nullptr;
    std::unique_ptr<AppContext> m_ctx;
    DateTime m_now;
};

} // namespace velmo::test
