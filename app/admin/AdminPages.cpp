#include "AdminPages.h"

#include "AdminSettingsPage.h"
#include "shell/PageRegistry.h"
#include "shell/Routes.h"

namespace velmo {

void registerAdminPages(PageRegistry& registry)
{
    registry.registerPage(QString(route::adminSettings),
                          [](AppContext& ctx, QWidget* parent) { return new AdminSettingsPage(ctx, nullptr, parent); });
}

} // namespace velmo
