/*
 * Puts the local and the online customer list on two stacked tabs, with a caption, a check box and
 * an add button below them. Every switch ends in showTab, which brings the stack, the box, the
 * caption and the button into line. A change of the box by the user also saves the choice; a
 * direct call of showTab does not.
 */
#include "CustomersPage.h"

#include "CustomerDialogs.h"
#include "CustomerList.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "shell/Routes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

CustomersPage::CustomersPage(AppContext& ctx, QWidget* parent) : ShellPage(ctx, nav::users, parent)
{
    setObjectName(QStringLiteral("customersPage"));
    m_tabs = new QStackedWidget(this);
    m_local = new CustomerList(ctx, false, m_tabs);
    m_online = new CustomerList(ctx, true, m_tabs);
    m_tabs->addWidget(m_local);
    m_tabs->addWidget(m_online);
    contentLayout()->addWidget(m_tabs, 1);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("tabCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_toggle = new QCheckBox(this);
    m_toggle->setObjectName(QStringLiteral("tabToggle"));
    m_toggle->setAccessibleName(QStringLiteral("Local Users"));
    m_toggle->setToolTip(QStringLiteral("Local Users / Online Users"));
    m_add = makeAddButton(QStringLiteral("Add User"));
    auto* corner = new QHBoxLayout;
    corner->addStretch(1);
    corner->addWidget(m_caption);
    corner->addWidget(m_toggle);
    corner->addWidget(m_add);
    contentLayout()->addLayout(corner);

    connect(m_add, &QToolButton::clicked, this, [this] { (new AddCustomerDialog(this->ctx(), this))->open(); });
    // The box's state, however it changed (a click, a key, assistive technology's toggle); the
    // page's own setChecked is silent.
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool local) {
        this->ctx().prefs().set(pref::localUser, local);
        showTab(local);
    });
    // Called last, as showTab uses all the widgets made above. Without a stored choice the local
    // list is shown.
    showTab(ctx.prefs().get(pref::localUser, true));
}

// Asks the stack itself, so no separate flag can fall out of step.
bool CustomersPage::showsLocal() const { return m_tabs->currentWidget() == m_local; }

void CustomersPage::showTab(bool local)
{
    m_tabs->setCurrentWidget(local ? static_cast<QWidget*>(m_local) : m_online);
    {
        // Without the blocker, setChecked would emit toggled, which would save the preference and
        // call showTab a second time.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(local);
    }
    m_caption->setText(local ? QStringLiteral("Local Users") : QStringLiteral("Online Users"));
    // New customers can be added to the local list alone.
    m_add->setVisible(local);
}

} // namespace velmo
