/*
 * Registers a factory for the customers route and one for the consoles route, each building its
 * page with the context and parent given to it.
 */
#include "CataloguePages.h"

#include "ConsolesPage.h"
#include "CustomersPage.h"
#include "shell/PageRegistry.h"
#include "shell/Routes.h"

namespace velmo {

void registerCataloguePages(PageRegistry& registry)
{
    registry.registerPage(QString(route::users), [](AppContext& ctx, QWidget* parent) { return new CustomersPage(ctx, parent); });
    registry.registerPage(QString(route::consoles), [](AppContext& ctx, QWidget* parent) { return new ConsolesPage(ctx, parent); });
}

} // namespace velmo
