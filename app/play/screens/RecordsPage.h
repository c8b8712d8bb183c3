#pragma once

#include "play/RecordsQuery.h"
#include "shell/ShellPage.h"


namespace velmo {

class LiveTableView;
class RecordsFeed;
class SearchField;
class RecordsTableModel;

// The history of play: every record that was not deleted, sortable by heading, searchable by
// customer name. Read-only. The rows are read off the UI thread, a page at a time as the table
// scrolls, so that years of history neither freeze the desk nor fill its memory.
class RecordsPage final : public ShellPage {
    Q_OBJECT
public:
    explicit RecordsPage(AppContext& ctx, QWidget* parent = nullptr);
    const RecordsView& view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showView();

    RecordsView m_view;
    SearchField* m_search;
    RecordsTableModel* m_model;
    LiveTableView* m_table;
    RecordsFeed* m_feed;
};

} // namespace velmo
