#pragma once

#include "theme/Theme.h"

#include <QWidget>

namespace velmo {

class AppContext;
class MessageArea;
class Navigator;
class PageRegistry;

// The frame around every screen, placed in the main window by the entry: applies the theme and
// the US English locale, holds the navigation stack and the message area, and shows the first page.
// restartApp() throws all of it away and builds it again, so every screen re-reads the preferences.
class AppRoot final : public QWidget {
    Q_OBJECT
public:
    AppRoot(AppContext& ctx, const PageRegistry& pages, QWidget* parent = nullptr);
    ~AppRoot() override;

    Navigator* navigator() const { return m_navigator; }
    MessageArea* messageArea() const { return m_messages; }
    const Theme& theme() const { return m_theme; }
    // How many times the interface was built (1 after construction).
    int generation() const { return m_generation; }

    // Rebuilds the interface on the next turn of the event loop, so it may be called from a
    // dialog's own handler; several calls in one turn rebuild once.
    void restartApp();

signals:
    void restarted();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void discardInterface();

    AppContext& m_ctx;
    const PageRegistry& m_pages;
    Theme m_theme;
    Navigator* m_navigator = nullptr;
    MessageArea* m_messages;
    int m_generation = 0;
    bool m_restartPending = false;
};

} // namespace velmo
