#include "PausedTimePage.h"

#include "PausedTableModel.h"
#include "PlayScreens.h"
#include "UnpauseDialog.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "shell/Routes.h"
#include "widgets/LiveTableView.h"
#include "widgets/SearchField.h"

#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

PausedTimePage::PausedTimePage(PlayScreens& services, QWidget* parent)
    : ShellPage(services.ctx(), nav::pausedTime, parent), m_services(services), m_search(new SearchField(QStringLiteral("Search User"), this)),
      m_model(new PausedTableModel(this)), m_table(new LiveTableView(m_model, QStringLiteral("No Time Paused"), this))
{
    setObjectName(QStringLiteral("pausedTimePage"));
    contentLayout()->addWidget(m_search);
    contentLayout()->addWidget(m_table, 1);

    connect(m_search, &SearchField::searchChanged, this, &PausedTimePage::rewatch);
    connect(m_table->table(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == PausedTableModel::Paused)
            openUnpause(index.row());
    });
    rewatch();
}

void PausedTimePage::rewatch()
{
    delete m_live;
    m_live = ctx().db().watch<RecordData>(
        pausedRecordsQuery(m_search->text()), this, [this](const Result<QList<RecordData>>& rows) {
            // A search text that is not a valid regular expression
            // lists nothing, quietly, until it is valid again.
            m_model->setRecords(rows.ok() ? rows.value() : QList<RecordData>());
            m_table->showResult(m_model->rowCount());
            emit resultShown();
        });
}

UnpauseDialog* PausedTimePage::openUnpause(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    auto* dialog = new UnpauseDialog(m_services, m_model->recordAt(row), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
    return dialog;
}

void PausedTimePage::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    // The search field takes a quarter of the page's width.
    m_search->setMaximumWidth(std::max(200, width() / 4));
}

} // namespace velmo
