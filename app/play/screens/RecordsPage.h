#pragma once

#include "play/RecordsQuery.h"
#include "shell/ShellPage.h"

namespace velmo {

class LiveTableView;
class PlayChargesDialog;
class RecordsFeed;
class SearchField;
class RecordsTableModel;

// The history of play: every record that was not deleted, sortable by heading, searchable by
// customer name. Read-only: choosing a row (a click, or Enter on it) shows what that play was
// charged, portion by portion. The rows are read off the UI thread, a page at a time as the table
// scrolls, so that years of history neither freeze the desk nor fill its memory.
class RecordsPage final : public ShellPage {
    Q_OBJECT
public:
    explicit RecordsPage(AppContext& ctx, QWidget* parent = nullptr);
    const RecordsView& view() const { return m_view; }
    // Opens the charges of the play in `row` of the table; none for a row that is not there.
    PlayChargesDialog* openCharges(int row);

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
