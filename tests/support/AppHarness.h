#pragma once

#include "FakeConnectivityCheck.h"
#include "RecordingNotifier.h"
#include "TestContext.h"

#include <QMainWindow>

#include <memory>

namespace velmo {
class AppRoot;
class Navigator;
}

namespace velmo::test {

// The whole window as the program shows it: a main window with the app root, over a fresh context
// (temporary folders, manual clock), with the desktop notifier and the connectivity check replaced
// by recorders. Declare it after the TestContext it uses.
class AppHarness {
public:
    // `online`: what the connectivity checks answer (the home screen checks as it opens, and says
    // so in the message bar when offline).
    explicit AppHarness(TestContext& tc, QSize size = QSize(1280, 800), bool online = false);
    ~AppHarness();

    AppContext& ctx() { return m_tc.ctx(); }
    QMainWindow& window() { return *m_window; }
    AppRoot& root() { return *m_root; }
    Navigator& navigator();
    FakeConnectivityCheck& connectivity() { return *m_connectivity; }
    RecordingNotifier& notifier() { return *m_notifier; }

    // Calls restartApp and waits until the interface is built again.
    bool restart();

private:
    TestContext& m_tc;
    std::unique_ptr<QMainWindow> m_window;
    AppRoot* m_root = nullptr;
    FakeConnectivityCheck* m_connectivity;
    RecordingNotifier* m_notifier;
};

} // namespace velmo::test
