/*
 * Registers a factory under the admin settings route; each page it builds gets the context's own
 * account as its provider.
 */
#include "AdminPages.h"

#include "AdminSettingsPage.h"
#include "shell/PageRegistry.h"
#include "shell/Routes.h"
#include "startup/AppContext.h"

namespace velmo {

void registerAdminPages(PageRegistry& registry)
{
    registry.registerPage(QString(route::adminSettings),
                          [](AppContext& ctx, QWidget* parent) { return new AdminSettingsPage(ctx, &ctx.account(), parent); });
}

} // namespace velmo
