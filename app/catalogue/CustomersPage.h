#pragma once

#include "shell/ShellPage.h"

class QCheckBox;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace velmo {

class CustomerList;

// The customers: the local list (tab 0) or the online list (tab 1), switched in the lower right
// corner; the tab is kept under `localUser` across restarts.
class CustomersPage final : public ShellPage {
    Q_OBJECT
public:
    CustomersPage(AppContext& ctx, QWidget* parent = nullptr);

    CustomerList* localList() const { return m_local; }
    CustomerList* onlineList() const { return m_online; }
    bool showsLocal() const;
    void showTab(bool local);

private:
    QStackedWidget* m_tabs;
    CustomerList* m_local;
    CustomerList* m_online;
    QLabel* m_caption;
    QCheckBox* m_toggle;
    QToolButton* m_add;
};

} // namespace velmo
