/*
 * Lays a page out as one row without gaps: the side panel, then a content column with margins that
 * derived pages fill.
 */
#include "ShellPage.h"

#include "SidePanel.h"
#include "context/AppContext.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

ShellPage::ShellPage(AppContext& ctx, int navIndex, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_panel(new SidePanel(ctx, navIndex, this)), m_content(new QVBoxLayout)
{
    setProperty("page", true);
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_panel);
    m_content->setContentsMargins(40, 32, 40, 32);
    m_content->setSpacing(16);
    // The stretch gives the content all the width that the fixed-width panel leaves.
    row->addLayout(m_content, 1);
}

// The button belongs to the page but is in no layout yet; the caller places it and connects its
// click.
QToolButton* ShellPage::makeAddButton(const QString& name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("addButton"));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setIcon(icons::icon(u"add", Theme::fromPreferences(m_ctx.prefs()).onPrimary(), 26));
    button->setIconSize(QSize(26, 26));
    button->setFixedSize(52, 52);
    button->setProperty("fab", true);
    return button;
}

} // namespace velmo
