#pragma once

#include "CustomerOperations.h"
#include "db/RowFeed.h"

namespace velmo {

// One row of a customer list with its texts, made when the row is read (off the UI thread).
struct CustomerLine {
    qint64 id = 0; // the rowid: the local customer's id
    QString name;
    QString email; // online customers only
    QString added;
    QString owning; // as stored
    sql::Value sortValue; // the sort column's stored value: the row's place in the order

    bool operator==(const CustomerLine&) const = default;
    static CustomerLine fromRow(const sql::Statement& st, const CustomerLine* before);
};

// What a customer list shows: the names matching `search`, in the chosen order.
struct CustomerView {
    QString search;
    CustomerSort sort = CustomerSort::Name;
    bool descending = false;
};

// One select of a customer list (`online`: the online customers), by CustomerOperations::listQuery's
// rules: at most `limit` rows, after `after` when given. Rows that tie in the sort column keep the
// table's order, in either direction.
PageQuery customerPageQuery(bool online, const CustomerView& view, const CustomerLine* after, int limit);

// The rows of a customer list, read on the reading connection a page at a time, and read again
// after every write to its table. A new search or order cancels the older one.
class CustomerFeed final : public RowFeed<CustomerLine> {
    Q_OBJECT
public:
    CustomerFeed(LocalDatabase& db, ReadWorker& reader, bool online, QObject* parent = nullptr);

    const CustomerView& view() const { return m_view; }
    void setView(const CustomerView& view);

private:
    int rowCap() const override { return 0; }
    PageQuery pageQuery(const CustomerLine* after, int limit) const override;

    bool m_online;
    CustomerView m_view;
};

} // namespace velmo
