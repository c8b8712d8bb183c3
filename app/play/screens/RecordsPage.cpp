#include "RecordsPage.h"

#include "RecordsTableModel.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "shell/Routes.h"
#include "widgets/LiveTableView.h"
#include "widgets/SearchField.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

RecordsPage::RecordsPage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::records, parent), m_search(new SearchField(QStringLiteral("Search User"), this)), m_model(new RecordsTableModel(this)),
      m_table(new LiveTableView(m_model, QStringLiteral("No Record Added"), this))
{
    setObjectName(QStringLiteral("recordsPage"));
    contentLayout()->addWidget(m_search);
    contentLayout()->addWidget(m_table, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_view.search = text;
        rewatch();
    });
    m_table->table()->horizontalHeader()->setSectionsClickable(true);
    connect(m_table->table()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QString key = RecordsTableModel::sortKeyOf(section);
        if (key.isEmpty())
            return;
        m_view.clickHeading(key);
        rewatch();
    });
    rewatch();
}

void RecordsPage::rewatch()
{
    m_model->setSortIndicator(m_view.sortKey, m_view.descending);
    delete m_live;
    m_live = ctx().db().watch<RecordData>(m_view.query(), this, [this](const Result<QList<RecordData>>& rows) {
        // A search text that is not a valid regular expression lists nothing, quietly, until it is.
        m_model->setRecords(rows.ok() ? rows.value() : QList<RecordData>());
        m_table->showResult(int(m_model->rowCount()));
    });
}

void RecordsPage::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    // The search field takes a quarter of the page's width.
    m_search->setMaximumWidth(std::max(200, width() / 4));
}

} // namespace velmo
