#pragma once

#include "NavButton.h"

#include <QFrame>
#include <QHash>

class QVBoxLayout;

namespace velmo {

class AppContext;

// The column at the left edge of every page, through which the attendant moves between pages.
// Wide with titles, or narrow with icons only; the choice is kept in the preferences and shared by
// every panel through the shell-refresh broadcast, on which each panel rebuilds.
class SidePanel final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kExpandedWidth = 232;
    static constexpr int kCollapsedWidth = 76;

    // `pageIndex` is the entry of the page that embeds the panel.
    SidePanel(AppContext& ctx, int pageIndex, QWidget* parent = nullptr);

    int pageIndex() const { return m_pageIndex; }
    bool isCollapsed() const { return m_collapsed; }
    // The button of an entry (index as in the entry table, -1 for the collapse toggle).
    NavButton* entry(int index) const { return m_buttons.value(index); }

    // What selecting an entry does.
    void select(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(bool reloadSize);
    void rebuild();
    NavButton* addEntry(QVBoxLayout* layout, int index, const QString& icon, const QString& title,
                        const QString& objectName);

    AppContext& m_ctx;
    int m_pageIndex;
    bool m_collapsed;
    QWidget* m_body = nullptr;
    QHash<int, NavButton*> m_buttons;
    NavButton::Colors m_colors;
    QColor m_background;
    QColor m_edge;
};

} // namespace velmo
