#include "RecordsPage.h"

#include "PlayChargesDialog.h"
#include "RecordsTableModel.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "play/RecordsFeed.h"
#include "shell/Routes.h"
#include "widgets/LiveTableView.h"
#include "widgets/PageOnScroll.h"
#include "widgets/SearchField.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

RecordsPage::RecordsPage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::records, parent), m_search(new SearchField(QStringLiteral("Search User"), this)),
      m_model(new RecordsTableModel(this)),
      m_table(new LiveTableView(m_model, QStringLiteral("No Record Added"), this)),
      m_feed(new RecordsFeed(ctx.db(), ctx.reader(), m_view, this))
{
    setObjectName(QStringLiteral("recordsPage"));
    contentLayout()->addWidget(m_search);
    contentLayout()->addWidget(m_table, 1);
    m_model->follow(m_feed);
    m_model->setSortIndicator(m_view.sortKey, m_view.descending);

    // A search runs once typing pauses; a newer one cancels an older.
    connect(m_search, &SearchField::searchChanged, this, [this](const QString& text) {
        m_view.search = text;
        showView();
    });
    m_table->table()->horizontalHeader()->setSectionsClickable(true);
    connect(m_table->table()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QString key = RecordsTableModel::sortKeyOf(section);
        if (key.isEmpty())
            return;
        m_view.clickHeading(key);
        m_view.search = m_search->takeText(); // with what was typed so far
        showView();
    });
    // Any answer (the first, a new view, a write, a further page) shows the table or the empty
    // text; a search pattern that is no regular expression lists nothing, quietly, until it is one.
    connect(m_feed, &RecordsFeed::answered, this, [this] { m_table->showResult(m_model->rowCount()); });
    // The view skips the repaint of changed rows while it has a layout pending from an earlier
    // answer, and the row would stay stale on screen: ask for it.
    connect(m_feed, &RecordsFeed::rowsChanged, this, [this](const QList<int>& rows) {
        QTableView* table = m_table->table();
        for (int row : rows)
            table->viewport()->update(
                QRect(0, table->rowViewportPosition(row), table->viewport()->width(), table->rowHeight(row)));
    });
    pageOnScroll(m_table->table(), m_feed);
    connect(
        m_table->table(), &QTableView::clicked, this, [this](const QModelIndex& index) { openCharges(index.row()); });
}

PlayChargesDialog* RecordsPage::openCharges(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const RecordLine& line = m_model->lineAt(row);
    auto* dialog = new PlayChargesDialog(ctx(), line.id,
        QStringLiteral("%1 on %2, %3 %4").arg(line.user, line.console, line.date, line.started), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
    return dialog;
}

void RecordsPage::showView()
{
    m_model->setSortIndicator(m_view.sortKey, m_view.descending);
    m_feed->setView(m_view);
}

void RecordsPage::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    // The search field takes a quarter of the page's width.
    m_search->setMaximumWidth(std::max(200, width() / 4));
}

} // namespace velmo
