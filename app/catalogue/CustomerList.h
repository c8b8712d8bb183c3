#pragma once

#include "CustomerOperations.h"

#include <QWidget>


namespace velmo {

class AppContext;
class CustomerFeed;
class ListFrame;
class SearchField;

// One of the two customer lists: the local customers (with their dialogs) or the online customers
// (read only). Searchable by a regular expression and sortable by name or by balance. The rows are
// read off the UI thread, a page at a time as the table scrolls.
class CustomerList final : public QWidget {
    Q_OBJECT
public:
    CustomerList(AppContext& ctx, bool online, QWidget* parent = nullptr);

    ListFrame* list() const { return m_list; }
    CustomerSort sortKey() const { return m_sort; }
    bool descending() const { return m_descending; }
    // A click on a heading: "Name" or "Owning" choose the key and flip the direction.
    void sortBy(int column);

private:
    void requery();
    void fillRow(int row);
    void markSortColumn();
    int nameColumn() const { return 1; }
    int owningColumn() const;

    AppContext& m_ctx;
    bool m_online;
    SearchField* m_search;
    ListFrame* m_list;
    CustomerFeed* m_feed;
    CustomerSort m_sort = CustomerSort::Name;
    bool m_descending = false;
};

} // namespace velmo
