#pragma once

#include "play/RecordsQuery.h"
#include "shell/ShellPage.h"

#include <QPointer>

class QLineEdit;

namespace velmo {

class LiveQuery;
class LiveTableView;
class RecordsTableModel;

// The history of play: every record that was not deleted, sortable by heading, searchable by
// customer name. Read-only.
class RecordsPage final : public ShellPage {
    Q_OBJECT
public:
    explicit RecordsPage(AppContext& ctx, QWidget* parent = nullptr);
    const RecordsView& view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rewatch();

    RecordsView m_view;
    QLineEdit* m_search;
    RecordsTableModel* m_model;
    LiveTableView* m_table;
    QPointer<LiveQuery> m_live;
};

} // namespace velmo
