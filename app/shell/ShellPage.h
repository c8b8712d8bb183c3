#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace velmo {

class AppContext;
class SidePanel;

// The frame of a full-window page: the side panel at the left edge, marking the page's own entry,
// and the page's content beside it. Pages may derive from it or embed a SidePanel themselves.
class ShellPage : public QWidget {
    Q_OBJECT
public:
    ShellPage(AppContext& ctx, int navIndex, QWidget* parent = nullptr);

    SidePanel* sidePanel() const { return m_panel; }
    // Where the page puts its content; it has the page's standard margins.
    QVBoxLayout* contentLayout() const { return m_content; }

protected:
    AppContext& ctx() const { return m_ctx; }
    // The page's round "add" button in the theme's primary colour, like the home screen's; `name`
    // is its accessible name and tool tip.
    QToolButton* makeAddButton(const QString& name);

private:
    AppContext& m_ctx;
    SidePanel* m_panel;
    QVBoxLayout* m_content;
};

} // namespace velmo
