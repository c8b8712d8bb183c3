#include "ReportsModule.h"
#include "context/AppContext.h"
#include "core/LoadableModule.h"
#include "shell/PlaceholderPage.h"
#include "shell/Routes.h"

#include <QTimer>

namespace velmo {

QWidget* createReportsPage(AppContext& ctx, QWidget* parent)
{
    // Loaded once and kept: the pages it made may outlive any one call.
    static LoadableModule module {QString::fromLatin1(kReportsModuleFile)};
    using Create = QWidget*(AppContext&, QWidget*);
    if (auto* create = module.resolve<Create>(kCreateReportsPageSymbol))
        if (QWidget* page = create(ctx, parent))
            return page;
    auto* page = new PlaceholderPage(ctx, nav::reports, QStringLiteral("Reports"), parent);
    const QString why = QStringLiteral("The reports cannot be shown: ") + module.error();
    // Once the page is in the window, so the toast finds it.
    QTimer::singleShot(0, page, [&ctx, page, why] { ctx.showErrorToast(page, why); });
    return page;
}

} // namespace velmo
