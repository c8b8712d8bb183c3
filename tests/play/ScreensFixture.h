#pragma once

#include "core/AccountProvider.h"
#include "db/Records.h"
#include "media/AlarmPlayer.h"
#include "play/PlayCloud.h"
#include "play/screens/PlayScreens.h"
#include "support/AppHarness.h"
#include "support/ScriptedDialogs.h"
#include "support/SilentAlarm.h"
#include "support/TestContext.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmo {
class ConsoleTile;
class HomeScreen;
class NamePicker;
} // namespace velmo

namespace velmo::test {

// Counts what the screens ask of the alarm; rings are instant and never fail.
using FakeAlarm = SilentAlarm;

// Remembers the cloud writes, one line each.
class CloudLog final : public PlayCloud {
public:
    void setBusy(const QString& console, const QString& customer, DateTime) override
    {
        calls << QStringLiteral("busy %1 %2").arg(console, customer);
    }
    void setFree(const QString& console) override { calls << QStringLiteral("free ") + console; }
    void setPaused(const QString& uid, const QString&, DateTime, DateTime) override
    {
        calls << QStringLiteral("paused ") + uid;
    }
    void setResumed(const QString& uid) override { calls << QStringLiteral("resumed ") + uid; }
    QStringList calls;
};

// The whole program window over a fresh desk at 14:03:07 on December 16, 2026, with the play
// screens registered, a counting alarm, and the console type "PS5" (noble 11, thirty minutes 7,
// no extras) with the free consoles "PS5 A" and "PS5 B", plus "XB 1" of type "Xbox".
class ScreensFixture {
public:
    ScreensFixture();
    ~ScreensFixture();

    AppContext& ctx() { return m_tc.ctx(); }
    ManualClock& clock() { return m_tc.clock(); }
    LocalDatabase& db();
    PlayScreens& services() { return m_tc.app().playScreens(); }
    FakeAlarm& alarm() { return *m_alarm; }
    CloudLog& cloud() { return *m_cloud; }
    // The questions the screens ask (a long sale's second question), answered in advance.
    ScriptedDialogs& dialogs() { return *m_dialogs; }
    AppHarness& harness() { return *m_harness; }

    void addConsoleType(const QString& name, const QString& multiplayer = QStringLiteral("0.0"));
    void addConsole(const QString& name, const QString& type);
    void addCustomer(const QString& name);

    // The home screen at the bottom of the stack (rebuilt after a restart).
    HomeScreen* home();
    // Waits until the home screen has laid out a delivery with `count` tiles.
    bool waitForTiles(int count);
    ConsoleTile* tile(const QString& console);
    // Moves the clock and lets every countdown and delete window see it.
    void advance(std::chrono::seconds by);

    // Picks `name` in a picker, as a click on its entry does.
    static bool pick(NamePicker* picker, const QString& name);
    // Starts a play through the start play dialog in the current mode; `end` sets the picker's
    // hour and minute first.
    void startThroughDialog(const QString& console, std::optional<QTime> time = std::nullopt);

    RecordData record(qint64 id);
    RecordData recordOn(const QString& console);
    QString consoleStatus(const QString& name);
    QString dayTotal();

private:
    // The fakes the context was built with; replaced at each restart.
    FakeAlarm* m_alarm = nullptr;
    CloudLog* m_cloud = nullptr;
    ScriptedDialogs* m_dialogs = nullptr;
    TestContext m_tc;
    std::unique_ptr<AppHarness> m_harness;
};

} // namespace velmo::test
