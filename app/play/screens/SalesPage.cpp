#include "SalesPage.h"

#include "SalesTableModel.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "shell/Routes.h"
#include "widgets/LiveTableView.h"

#include <QVBoxLayout>

namespace velmo {

SalesPage::SalesPage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::sales, parent), m_model(new SalesTableModel(this)),
      m_table(new LiveTableView(m_model, QStringLiteral("No Record Added"), this))
{
    setObjectName(QStringLiteral("salesPage"));
    contentLayout()->addWidget(m_table, 1);
    ctx.db().watch<FinancialData>(
        Query::all().orderedBy(QStringLiteral("id"), true), this, [this](const Result<QList<FinancialData>>& days) {
            // A failed read keeps the days shown (the message bar tells the
            // failure); a later write reads them again.
            if (days)
                m_model->setDays(days.value());
            else if (m_answered)
                return;
            m_answered = true;
            m_table->showResult(int(m_model->rowCount()));
        });
}

} // namespace velmo
