#include "PausedTimePage.h"

#include "PausedTableModel.h"
#include "PlayScreens.h"
#include "UnpauseDialog.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "play/PausedFeed.h"
#include "shell/Routes.h"
#include "widgets/LiveTableView.h"
#include "widgets/PageOnScroll.h"
#include "widgets/SearchField.h"

#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

PausedTimePage::PausedTimePage(PlayScreens& services, QWidget* parent)
    : ShellPage(services.ctx(), nav::pausedTime, parent), m_services(services), m_search(new SearchField(QStringLiteral("Search User"), this)),
      m_model(new PausedTableModel(this)), m_table(new LiveTableView(m_model, QStringLiteral("No Time Paused"), this)),
      m_feed(new PausedFeed(services.ctx().db(), services.ctx().reader(), this))
{
    setObjectName(QStringLiteral("pausedTimePage"));
    contentLayout()->addWidget(m_search);
    contentLayout()->addWidget(m_table, 1);

    m_model->follow(m_feed);
    // A search runs once typing pauses; a newer one cancels an older. A search text that is not a
    // valid regular expression lists nothing, quietly, until it is valid again.
    connect(m_search, &SearchField::searchChanged, m_feed, &PausedFeed::setSearch);
    connect(m_feed, &PausedFeed::answered, this, [this] {
        m_table->showResult(m_model->rowCount());
        emit resultShown();
    });
    pageOnScroll(m_table->table(), m_feed);
    connect(m_table->table(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == PausedTableModel::Paused)
            openUnpause(index.row());
    });
}

UnpauseDialog* PausedTimePage::openUnpause(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // The list holds only what it shows: the dialog gets the whole record as it is now.
    const PausedLine& line = m_model->lineAt(row);
    const auto records = ctx().db().get<RecordData>(Query::filter(QStringLiteral("id = ?"), {line.id}));
    // A play unpaused meanwhile (the list has not caught up yet) is not offered again.
    if (!records || records->isEmpty() || !records->first().timePaused) {
        const QString gone = QStringLiteral("%1 is no longer paused.").arg(line.user);
        ctx().showErrorToast(this, records ? gone : records.error());
        return nullptr;
    }
    auto* dialog = new UnpauseDialog(m_services, records->first(), window());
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
