/*
 * Shows the program's main window over a test context and lets a test restart it. The fakes go
 * into the context before the AppRoot is built, so whatever the interface asks for while opening
 * already reaches them.
 */
#include "AppHarness.h"

#include "GuiHelpers.h"
#include "shell/AppRoot.h"
#include "shell/Navigator.h"

#include <QSignalSpy>
#include <QtTest>

namespace velmo::test {

AppHarness::AppHarness(TestContext& tc, QSize size, bool online) : m_tc(tc), m_window(std::make_unique<QMainWindow>())
{
    auto connectivity = std::make_unique<FakeConnectivityCheck>();
    connectivity->answer = online;
    // The raw pointer is taken before the move: the context then owns the fake, and connectivity()
    // still needs to reach it.
    m_connectivity = connectivity.get();
    tc.ctx().setConnectivityCheck(std::move(connectivity));
    auto notifier = std::make_unique<RecordingNotifier>();
    m_notifier = notifier.get();
    tc.ctx().setDesktopNotifier(std::move(notifier));

    m_window->setObjectName(QStringLiteral("mainAppWindow"));
    m_window->resize(size);
    m_root = new AppRoot(tc.ctx(), tc.app().pages(), m_window.get());
    m_window->setCentralWidget(m_root);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("AppHarness: the window was not exposed");
}

AppHarness::~AppHarness()
{
    // Toasts and dialogs are windows of their own; they go with the main window.
    m_window.reset();
}

Navigator& AppHarness::navigator() { return *m_root->navigator(); }

bool AppHarness::restart()
{
    // wait() reports only a signal that arrives while it runs, within five seconds here.
    QSignalSpy spy(m_root, &AppRoot::restarted);
    m_root->restartApp();
    return spy.wait(5000);
}

} // namespace velmo::test
