#pragma once

#include "CustomerOperations.h"
#include "db/Records.h"

#include <QPointer>
#include <QWidget>


namespace velmo {

class AppContext;
class ListFrame;
class LiveQuery;
class SearchField;

// One of the two customer lists: the local customers (with their dialogs) or the online customers
// (read only). Searchable by a regular expression and sortable by name or by balance.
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
    void showLocal(const QList<UserData>& rows);
    void showOnline(const QList<OnlineUserData>& rows);
    void markSortColumn();
    int nameColumn() const { return 1; }
    int owningColumn() const;

    AppContext& m_ctx;
    bool m_online;
    SearchField* m_search;
    ListFrame* m_list;
    QPointer<LiveQuery> m_query;
    CustomerSort m_sort = CustomerSort::Name;
    bool m_descending = false;
};

} // namespace velmo
