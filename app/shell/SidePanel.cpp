/*
 * Builds the navigation column and turns clicks on its entries into navigator calls. Any change of
 * size, theme or badges is handled by throwing the whole set of entries away and building it anew
 * in rebuild. Each page has a panel of its own, so the collapsed state lives in the preferences
 * and the shellRefresh broadcast keeps the living panels alike. A click goes through select, which
 * decides whether a page is pushed, replaced, popped to or put behind the PIN gate.
 */
#include "SidePanel.h"

#include "AdminPinGate.h"
#include "NavButton.h"
#include "Navigator.h"
#include "Routes.h"
#include "context/AppContext.h"
#include "prefs/Credentials.h"
#include "prefs/Preferences.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace velmo {

SidePanel::SidePanel(AppContext& ctx, int pageIndex, QWidget* parent)
    : QFrame(parent), m_ctx(ctx), m_pageIndex(pageIndex),
      m_collapsed(ctx.prefs().get(pref::sidePanelResizeSmall, false))
{
    setObjectName(QStringLiteral("sidePanel"));
    setAccessibleName(QStringLiteral("Navigation"));
    setAttribute(Qt::WA_StyledBackground);
    // Holds a single child, m_body, which rebuild swaps for a new one.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&ctx.broadcasts(), &Broadcasts::shellRefresh, this, &SidePanel::refresh);
    rebuild();
}

// Without reloadSize the panel keeps its present width and only takes up new colours, names and
// dots.
void SidePanel::refresh(bool reloadSize)
{
    if (reloadSize)
        m_collapsed = m_ctx.prefs().get(pref::sidePanelResizeSmall, false);
    rebuild();
}

NavButton* SidePanel::addEntry(QVBoxLayout* layout, int index, const QString& icon, const QString& title,
                               const QString& objectName)
{
    auto* button = new NavButton(icon, title, m_colors, m_body);
    button->setObjectName(objectName);
    button->setCollapsed(m_collapsed);
    // The toggle is an action and not a page, so it is never marked as selected.
    button->setSelected(index == m_pageIndex && index != nav::toggle);
    connect(button, &NavButton::clicked, this, [this, index] { select(index); });
    layout->addWidget(button);
    m_buttons.insert(index, button);
    return button;
}

// Reads theme, preferences and bookings afresh, so callers only need to update those and ask for a
// rebuild.
void SidePanel::rebuild()
{
    const Theme theme = Theme::fromPreferences(m_ctx.prefs());
    QColor soft = theme.primary();
    // qMin only ever lowers the alpha: in the dark theme an opaque 255 becomes 40, while a primary
    // colour already at 30 stays at 30.
    soft.setAlpha(qMin(soft.alpha(), theme.dark() ? 40 : 52));
    // On the light background the deeper shade reads better as text.
    const QColor ink = theme.dark() ? theme.primary() : theme.swatch().shade(700);
    m_colors = {theme.text(), theme.mutedText(), theme.surfaceRaised(), ink, soft, theme.surface()};
    // These pointers belong to the old body, which is about to go.
    m_buttons.clear();
    // The old entries may be in the middle of their own click: let them go on the next turn.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    layout()->addWidget(m_body);

    const int width = m_collapsed ? kCollapsedWidth : kExpandedWidth;
    setFixedWidth(width);
    m_background = theme.surface();
    m_edge = theme.border();
    update();

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(4);

    NavButton* toggle = addEntry(column, nav::toggle, m_collapsed ? QStringLiteral("menu") : QStringLiteral("collapse"),
                                 QString(), QStringLiteral("navToggle"));
    const QString toggleName = m_collapsed ? QStringLiteral("Expand menu") : QStringLiteral("Collapse menu");
    toggle->setAccessibleName(toggleName);
    toggle->setToolTip(toggleName);
    column->addSpacing(12);

    for (const NavEntry& e : topNavEntries()) {
        QString icon = e.icon;
        // Either of the two console pictures, drawn anew at every build.
        if (e.index == nav::consoles)
            icon = QRandomGenerator::global()->bounded(2) ? QStringLiteral("tv") : QStringLiteral("gamepad");
        NavButton* b = addEntry(column, e.index, icon, e.title, e.objectName);
        if (e.index == nav::booked && !m_ctx.bookings().isEmpty())
            b->setDot(NavButton::Dot::OnIcon);
    }
    // Takes up the spare height, which pushes the remaining entries to the foot.
    column->addStretch(1);

    for (const NavEntry& e : bottomNavEntries()) {
        QString title = e.title;
        if (e.index == nav::account) {
            // A missing name, or one of blanks only, falls back to a general title.
            title = m_ctx.prefs().get(pref::name, QString());
            if (title.trimmed().isEmpty())
                title = QStringLiteral("Account");
        }
        NavButton* b = addEntry(column, e.index, e.icon, title, e.objectName);
        if (e.index == nav::settings && m_ctx.prefs().get(pref::newVersion, false))
            b->setDot(NavButton::Dot::AfterTitle);
    }
}

void SidePanel::select(int index)
{
    // A click on the page already shown does nothing, so it is not built a second time.
    if (index == m_pageIndex)
        return;
    if (index == nav::toggle) {
        m_collapsed = !m_collapsed;
        // Stored before the broadcast, because the panels that receive it read the width back from
        // the preferences.
        m_ctx.prefs().set(pref::sidePanelResizeSmall, m_collapsed);
        rebuild();
        emit m_ctx.broadcasts().shellRefresh(true);
        return;
    }
    Navigator* navigator = m_ctx.navigator();
    const NavEntry* e = navEntry(index);
    // Either may be missing: the context may have no navigator, and a number may have no entry.
    if (!navigator || !e)
        return;
    switch (index) {
    case nav::home:
        // Home is the bottom of the stack and still alive, so the pages above it are closed and no
        // new one is built.
        navigator->popToBottom();
        return;
    case nav::sales:
    case nav::reports:
        // These two go through the gate whether or not a PIN is stored, unlike the admin settings
        // below.
        AdminPinGate::openFor(m_ctx, e->route);
        return;
    case nav::adminSettings:
        if (Credentials::read(m_ctx.prefs()).hasAdminPin())
            AdminPinGate::openFor(m_ctx, route::adminSettings);
        else
            navigator->push(route::adminSettings);
        return;
    case nav::account:
    case nav::settings:
        // Opened above the current page, so that popping it returns there.
        navigator->push(e->route);
        return;
    default:
        // From home the page goes on top; from elsewhere it takes the current page's place, so
        // browsing does not pile pages up. Home, Users and a click on Records gives Home, Records.
        if (navigator->currentRoute() == route::home)
            navigator->push(e->route);
        else
            navigator->replace(e->route);
    }
}

void SidePanel::paintEvent(QPaintEvent* event)
{
    {
        // Scoped so that this painter has ended before QFrame paints. The background stops one
        // pixel short of the right side, and the edge line fills that last column.
        QPainter painter(this);
        painter.fillRect(rect().adjusted(0, 0, -1, 0), m_background);
        painter.fillRect(QRect(width() - 1, 0, 1, height()), m_edge);
    }
    QFrame::paintEvent(event);
}

} // namespace velmo
