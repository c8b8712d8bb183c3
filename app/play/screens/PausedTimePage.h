#pragma once

#include "shell/ShellPage.h"

#include <QPointer>


namespace velmo {

class LiveQuery;
class LiveTableView;
class PausedTableModel;
class PlayScreens;
class SearchField;
class UnpauseDialog;

// The paused play records, searchable by customer; ticking a row's box opens the Unpause Time
// dialog for it.
class PausedTimePage final : public ShellPage {
    Q_OBJECT
public:
    PausedTimePage(PlayScreens& services, QWidget* parent = nullptr);

    PausedTableModel* model() const { return m_model; }
    LiveTableView* tableView() const { return m_table; }
    // Opens the Unpause Time dialog for the record of `row`, as a click on its box does.
    UnpauseDialog* openUnpause(int row);

signals:
    void resultShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rewatch();

    PlayScreens& m_services;
    SearchField* m_search;
    PausedTableModel* m_model;
    LiveTableView* m_table;
    QPointer<LiveQuery> m_live;
};

} // namespace velmo
