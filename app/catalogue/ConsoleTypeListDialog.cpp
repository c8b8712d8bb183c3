#include "ConsoleTypeListDialog.h"

#include "ConsoleTypeDialogs.h"
#include "ConsoleTypeOperations.h"
#include "widgets/ListFrame.h"
#include "PriceTable.h"
#include "core/DateFormats.h"
#include "db/LocalDatabase.h"
#include "context/AppContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

ConsoleTypeListDialog::ConsoleTypeListDialog(AppContext& ctx, const AccountProvider* account, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Console Type"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(1100, 520);
    m_packageNames = pricetable::packageNames(account && pricetable::usesAlternatePackages(*account));

    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Console Type"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("addButton"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("Add New Console Type"));
    add->setAccessibleName(QStringLiteral("Add New Console Type"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(add);
    column->addLayout(titleRow);

    m_list = new ListFrame({}, {}, this);
    column->addWidget(m_list, 1);
    readHeadings();

    connect(add, &QToolButton::clicked, this, [this] { (new AddConsoleTypeDialog(m_ctx, this))->open(); });
    connect(m_list->table(), &QTableWidget::cellClicked, this, &ConsoleTypeListDialog::openChangePrice);
    connect(m_list->table()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ConsoleTypeListDialog::openChangeLabel);
    ctx.db().watch<ConsoleTypeData>(ConsoleTypeOperations::listQuery(), this,
                                    [this](const Result<QList<ConsoleTypeData>>& rows) {
                                        showRows(rows ? *rows : QList<ConsoleTypeData>());
                                    });
}

void ConsoleTypeListDialog::readHeadings()
{
    m_headings = pricetable::headings(m_ctx.prefs());
    m_list->setHeadings(m_headings);
    QTableWidget* table = m_list->table();
    for (int p = pricetable::kFirstPrice; p <= pricetable::kLastPackage; ++p)
        if (QTableWidgetItem* heading = table->horizontalHeaderItem(p))
            heading->setToolTip(m_packageNames.value(p - pricetable::kFirstPrice));
}

void ConsoleTypeListDialog::showRows(const QList<ConsoleTypeData>& rows)
{
    m_rows = rows;
    m_list->startRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ConsoleTypeData& type = rows.at(r);
        const QStringList prices = {type.thirtyMinute, type.noble, type.uprising, type.worrier, type.masterChief, type.predator};
        m_list->setText(r, 0, QString::number(r + 1));
        m_list->setText(r, 1, type.name);
        for (int p = 0; p < prices.size(); ++p)
            m_list->setText(r, pricetable::kFirstPrice + p, QStringLiteral("GH₵ ") + prices.at(p));
        m_list->setText(r, pricetable::kMultiplayer, QStringLiteral("x") + type.multiplayer);
        m_list->setText(r, pricetable::kMicrophone, QStringLiteral("x") + type.microphone);
        m_list->setText(r, pricetable::kDate, formatDate(type.addedDate, DateFormat::YearMonthDayShort));
        m_list->setActions(r, pricetable::kDelete, {}, [this, id = type.id, name = type.name] {
            (new DeleteConsoleTypeDialog(m_ctx, id, name, this))->open();
        });
    }
}

void ConsoleTypeListDialog::openChangePrice(int row, int position)
{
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
    connect(dialog, &ChangePriceLabelDialog::labelChanged, this, &ConsoleTypeListDialog::readHeadings);
    dialog->open();
}

} // namespace velmo
