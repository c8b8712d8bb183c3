#include "ShellPage.h"

#include "SidePanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo {

ShellPage::ShellPage(AppContext& ctx, int navIndex, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_panel(new SidePanel(ctx, navIndex, this)), m_content(new QVBoxLayout)
{
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_panel);
    m_content->setContentsMargins(40, 32, 40, 32);
    m_content->setSpacing(16);
    row->addLayout(m_content, 1);
}

} // namespace velmo
