/*
 * Shows one customer list as a search field above a table and keeps both in step with a
 * CustomerFeed. Typing or clicking a sortable heading ends in requery, which hands search text,
 * sort key and direction to the feed together; the rows then come back through fillRow, one table
 * row at a time. The local list also opens dialogs for balance, name and deletion, while the
 * online list connects none of them. Column positions differ between the two, so the headings,
 * owningColumn and fillRow must change together.
 */
#include "CustomerList.h"

#include "CustomerDialogs.h"
#include "CustomerFeed.h"
#include "context/AppContext.h"
#include "widgets/ListFrame.h"
#include "widgets/SearchField.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {
namespace {

// The stored text is shown unformatted: "00.00" becomes "GHC 00.00" and the pencil.
QString owingText(const QString& owning) { return QStringLiteral("GHC ") + owning + QStringLiteral("  ✎"); }

} // namespace

CustomerList::CustomerList(AppContext& ctx, bool online, QWidget* parent) : QWidget(parent), m_ctx(ctx), m_online(online)
{
    setObjectName(online ? QStringLiteral("onlineUserList") : QStringLiteral("localUserList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_search = new SearchField(QStringLiteral("Search User"), this);
    column->addWidget(m_search);
    const QStringList headings = online ? QStringList{QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("Email"),
                                                      QStringLiteral("Added Date"), QStringLiteral("Owning")}
                                        : QStringList{QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("Added Date"),
                                                      QStringLiteral("Owning"), QStringLiteral("Edit | Del")};
    m_list = new ListFrame(headings, QStringLiteral("No Record Added"), this);
    m_list->table()->horizontalHeader()->setSortIndicatorShown(true);
    column->addWidget(m_list, 1);
    m_feed = new CustomerFeed(ctx.db(), ctx.reader(), online, this);
    // An invalid regular expression lists no rows until it is valid; a fault of the database is
    // told in the message bar and the rows shown stay.
    m_list->follow(m_feed, [this](int row) { fillRow(row); });

    connect(m_search, &SearchField::searchChanged, this, &CustomerList::requery);
    connect(m_list->table()->horizontalHeader(), &QHeaderView::sectionClicked, this, &CustomerList::sortBy);
    if (!online) {
        // The balance cell carries no id itself; the rowid comes from the name cell of the same
        // row, where fillRow put it. A row without a name item is ignored.
        connect(m_list->table(), &QTableWidget::cellClicked, this, [this](int row, int col) {
            QTableWidgetItem* name = m_list->table()->item(row, nameColumn());
            if (col == owningColumn() && name)
                (new BalanceDialog(m_ctx, name->data(Qt::UserRole).toLongLong(), this))->open();
        });
    }
    markSortColumn(); // the feed's first read comes with the next turn of the event loop
}

// The online list has the Email column before the date, which moves the balance from 3 to 4.
int CustomerList::owningColumn() const { return m_online ? 4 : 3; }

void CustomerList::sortBy(int column)
{
    if (column != nameColumn() && column != owningColumn()) {
        // The header moves its arrow to the clicked section by itself, so it is put back on the
        // column that really sorts.
        markSortColumn();
        return;
    }
    m_sort = column == nameColumn() ? CustomerSort::Name : CustomerSort::Owning;
    // Both keys share one direction, and it flips even when the key changes: from the initial
    // ascending Name, a click on "Owning" gives descending Owning, and a click on "Name" then
    // gives ascending Name.
    m_descending = !m_descending;
    markSortColumn();
    (void)m_search->takeText(); // the query below takes what was typed so far
    requery();
}

void CustomerList::markSortColumn()
{
    m_list->table()->horizontalHeader()->setSortIndicator(m_sort == CustomerSort::Name ? nameColumn() : owningColumn(),
                                                          m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CustomerList::requery() { m_feed->setView({m_search->text(), m_sort, m_descending}); }

void CustomerList::fillRow(int r)
{
    const CustomerLine& user = m_feed->lines().at(r);
    m_list->setText(r, 0, QString::number(r + 1));
    m_list->setText(r, 1, user.name);
    if (m_online) {
        m_list->setText(r, 2, user.email);
        m_list->setText(r, 3, user.added);
        m_list->setText(r, 4, owingText(user.owning));
        return;
    }
    // Needs the name item in place, so it follows the setText for column 1.
    m_list->table()->item(r, 1)->setData(Qt::UserRole, user.id);
    m_list->setText(r, 2, user.added);
    m_list->setText(r, 3, owingText(user.owning));
    // The actions copy id and name, so they do not depend on the feed's line still being there
    // when clicked.
    m_list->setActions(
        r, 4, [this, id = user.id, name = user.name] { (new ChangeCustomerDialog(m_ctx, id, name, this))->open(); },
        [this, id = user.id, name = user.name] { (new DeleteCustomerDialog(m_ctx, id, name, this))->open(); });
}

} // namespace velmo
