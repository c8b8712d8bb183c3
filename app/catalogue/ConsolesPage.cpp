/*
 * Shows the consoles in a table that follows the database and the search field. Each change of the
 * search text replaces the watched query, and each result it delivers makes showRows() fill the
 * table anew. The console's id travels with its row, in the name cell and in the button handlers,
 * so the dialogs opened from the table know which console they act on.
 */
#include "ConsolesPage.h"

#include "ConsoleDialogs.h"
#include "ConsoleOperations.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "shell/Routes.h"
#include "widgets/ListFrame.h"
#include "widgets/SearchField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {
namespace {

// Shared by the code that fills the table and the click handler, so that the cell with the pencil
// is also the one that reacts.
constexpr int kTypeColumn = 3;

} // namespace

ConsolesPage::ConsolesPage(AppContext& ctx, QWidget* parent) : ShellPage(ctx, nav::consoles, parent)
{
    setObjectName(QStringLiteral("consolesPage"));
    m_search = new SearchField(QStringLiteral("Search Console"), this);
    contentLayout()->addWidget(m_search);
    m_list = new ListFrame({QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("State"),
                            QStringLiteral("Console Type"), QStringLiteral("Added Date"), QStringLiteral("Edit | Del")},
                           QStringLiteral("No Record Added"), this);
    contentLayout()->addWidget(m_list, 1);

    auto* add = makeAddButton(QStringLiteral("Add Console"));
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    addRow->addWidget(add);
    contentLayout()->addLayout(addRow);

    connect(add, &QToolButton::clicked, this, [this] { (new AddConsoleDialog(this->ctx(), this))->open(); });
    connect(m_search, &QLineEdit::textChanged, this, &ConsolesPage::search);
    connect(m_list->table(), &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != kTypeColumn)
            return;
        // The id was put in the name cell by showRows(). A row without that cell or without an id
        // is ignored.
        const QVariant id = m_list->table()->item(row, 1) ? m_list->table()->item(row, 1)->data(Qt::UserRole) : QVariant();
        if (id.isValid())
            (new ChangeConsoleTypeDialog(this->ctx(), id.toLongLong(), this))->open();
    });
    // An empty search starts the first query. It comes last because results are written to m_list,
    // which must exist by then.
    search({});
}

void ConsolesPage::search(const QString& text)
{
    // The old query goes first, so that just one feeds the table. The pointer is null on the first
    // call, or if the query is already gone, and deleting null does nothing.
    delete m_query;
    // A text that is not a valid regular expression fails the query: the list then shows no rows,
    // until the text is valid again.
    m_query = ctx().db().watch<ConsoleData>(ConsoleOperations::listQuery(text), this,
                                            [this](const Result<QList<ConsoleData>>& rows) {
                                                showRows(rows ? *rows : QList<ConsoleData>());
                                            });
}

void ConsolesPage::showRows(const QList<ConsoleData>& rows)
{
    m_list->startRows(int(rows.size()));
    QTableWidget* table = m_list->table();
    for (int r = 0; r < rows.size(); ++r) {
        const ConsoleData& console = rows.at(r);
        m_list->setText(r, 0, QString::number(r + 1));
        m_list->setText(r, 1, console.name);
        // Must follow the setText() for this cell, since the item is used here without a null
        // check.
        table->item(r, 1)->setData(Qt::UserRole, console.id);
        m_list->setText(r, 2, console.status);
        // The pencil is part of the cell's text only. Code that needs the type's name must take it
        // from the record, not from the table.
        m_list->setText(r, kTypeColumn, console.consoleType + QStringLiteral("  ✎"));
        m_list->setText(r, 4, formatDate(console.addedDate, DateFormat::YearMonthDayLong));

        // Id and name are copied into the handlers, because the rows passed in need not outlive
        // this call.
        m_list->setActions(
            r, 5, [this, id = console.id, name = console.name] { (new ChangeConsoleNameDialog(ctx(), id, name, this))->open(); },
            [this, id = console.id] { (new DeleteConsoleDialog(ctx(), id, this))->open(); });
    }
}

} // namespace velmo
