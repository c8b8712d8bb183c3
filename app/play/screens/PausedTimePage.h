#pragma once

#include "shell/ShellPage.h"


namespace velmo {

class LiveTableView;
class PausedFeed;
class PausedTableModel;
class PlayScreens;
class SearchField;
class UnpauseDialog;

// The paused play records, searchable by customer; ticking a row's box opens the Unpause Time
// dialog for it. The rows are read off the UI thread, a page at a time as the table scrolls.
class PausedTimePage final : public ShellPage {
    Q_OBJECT
public:
    PausedTimePage(PlayScreens& services, QWidget* parent = nullptr);

    PausedTableModel* model() const { return m_model; }
    LiveTableView* tableView() const { return m_table; }
    // Opens the Unpause Time dialog for the record of `row`, as a click on its box does.
    UnpauseDialog* openUnpause(int row);

signals:
    // An answer of the reading connection is shown (rows, none, or the rows kept after a failure).
    void resultShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlayScreens& m_services;
    SearchField* m_search;
    PausedTableModel* m_model;
    LiveTableView* m_table;
    PausedFeed* m_feed;
};

} // namespace velmo
