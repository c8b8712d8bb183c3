#pragma once

#include "shell/ShellPage.h"

namespace velmo {

class LiveTableView;
class SalesTableModel;

// The takings day by day, newest first. Read-only.
class SalesPage final : public ShellPage {
    Q_OBJECT
public:
    explicit SalesPage(AppContext& ctx, QWidget* parent = nullptr);

private:
    SalesTableModel* m_model;
    LiveTableView* m_table;
    bool m_answered = false;
};

} // namespace velmo
