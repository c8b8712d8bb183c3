/*
 * Shows the console types as a price table and turns clicks into the dialogs that edit them. A
 * watched query delivers the rows to showRows(), which keeps a copy in m_rows, so that a clicked
 * table row can be traced back to its type. Headings come from the preferences instead, so they
 * are read once at the start and again after each successful rename.
 */
#include "ConsoleTypeListDialog.h"

#include "ConsoleTypeDialogs.h"
#include "ConsoleTypeOperations.h"
#include "PriceTable.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "widgets/ListFrame.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

namespace velmo {

ConsoleTypeListDialog::ConsoleTypeListDialog(AppContext& ctx, const AccountProvider* account, QWidget* parent)
    : ListDialog(QStringLiteral("Console Type"), QStringLiteral("Add New Console Type"), {}, {}, QSize(1100, 520), parent),
      m_ctx(ctx)
{
    // Must come before readHeadings(), which takes the tooltips from this list. Without an account
    // the test is false and the default names are used.
    m_packageNames = pricetable::packageNames(account && pricetable::usesAlternatePackages(*account));
    readHeadings();

    connect(addButton(), &QToolButton::clicked, this, [this] { (new AddConsoleTypeDialog(m_ctx, this))->open(); });
    connect(list()->table(), &QTableWidget::cellClicked, this, &ConsoleTypeListDialog::openChangePrice);
    connect(list()->table()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ConsoleTypeListDialog::openChangeLabel);
    // A failed read is shown as an empty table, which also empties m_rows, so no click can act on
    // old rows.
    ctx.db().watch<ConsoleTypeData>(ConsoleTypeOperations::listQuery(), this,
                                    [this](const Result<QList<ConsoleTypeData>>& rows) {
                                        showRows(rows ? *rows : QList<ConsoleTypeData>());
                                    });
}

void ConsoleTypeListDialog::readHeadings()
{
    m_headings = pricetable::headings(m_ctx.prefs());
    list()->setHeadings(m_headings);
    QTableWidget* table = list()->table();
    // Package names count from 0 while their columns start at kFirstPrice, hence the subtraction.
    // A missing name gives an empty tooltip.
    for (int p = pricetable::kFirstPrice; p <= pricetable::kLastPackage; ++p)
        if (QTableWidgetItem* heading = table->horizontalHeaderItem(p))
            heading->setToolTip(m_packageNames.value(p - pricetable::kFirstPrice));
}

void ConsoleTypeListDialog::showRows(const QList<ConsoleTypeData>& rows)
{
    // Table row r must stay the same type as m_rows[r], because openChangePrice() finds the type's
    // id by the row number alone.
    m_rows = rows;
    list()->startRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ConsoleTypeData& type = rows.at(r);
        // The order here decides the column: the first entry goes to kFirstPrice and each later
        // one a column further right. It has to match the order of the headings and of
        // pricetable::priceColumn().
        const QStringList prices = {type.thirtyMinute, type.noble, type.uprising, type.worrier, type.masterChief, type.predator};
        list()->setText(r, 0, QString::number(r + 1));
        list()->setText(r, 1, type.name);
        for (int p = 0; p < prices.size(); ++p)
            list()->setText(r, pricetable::kFirstPrice + p, QStringLiteral("GH₵ ") + prices.at(p));
        list()->setText(r, pricetable::kMultiplayer, QStringLiteral("x") + type.multiplayer);
        list()->setText(r, pricetable::kMicrophone, QStringLiteral("x") + type.microphone);
        list()->setText(r, pricetable::kDate, formatDate(type.addedDate, DateFormat::YearMonthDayShort));
        // The id and name are copied, so the button keeps its own type even after m_rows is
        // replaced.
        list()->setActions(r, pricetable::kDelete, {}, [this, id = type.id, name = type.name] {
            (new DeleteConsoleTypeDialog(m_ctx, id, name, this))->open();
        });
    }
}

void ConsoleTypeListDialog::openChangePrice(int row, int position)
{
    // Clicks on cells without a price, such as the row number or the date, end here because they
    // have no price column.
    if (row < 0 || row >= m_rows.size() || !pricetable::priceColumn(position))
        return;
    const QString base = pricetable::isMultiplierColumn(position) ? m_headings.value(pricetable::kFirstPrice) : QString();
    (new ChangePriceDialog(m_ctx, m_rows.at(row).id, m_headings.value(position), position, base, this))->open();
}

void ConsoleTypeListDialog::openChangeLabel(int position)
{
    if (!pricetable::isRenamable(position))
        return;
    auto* dialog = new ChangePriceLabelDialog(m_ctx, position, this);
    // The rename changes a preference and not a console type row, so the headings are reloaded
    // through this signal.
    connect(dialog, &ChangePriceLabelDialog::labelChanged, this, &ConsoleTypeListDialog::readHeadings);
    dialog->open();
}

} // namespace velmo
