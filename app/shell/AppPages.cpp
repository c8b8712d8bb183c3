#include "AppPages.h"

#include "PageRegistry.h"
#include "admin/AdminPages.h"
#include "catalogue/CataloguePages.h"
#include "play/RecordsPage.h"
#include "play/SalesPage.h"
#include "Routes.h"

namespace velmo {

void registerAppPages(PageRegistry& registry)
{
    // Each area adds its pages here as it builds them, one line per page:
    //   registry.registerPage(route::users, [](AppContext& ctx, QWidget* parent) { return new ...; });
    // and the owner of the sign-in chooses the first page with registry.setFirstRoute(...).
    registerCataloguePages(registry);
    registerAdminPages(registry);
    registry.registerPage(QString(route::records), [](AppContext& ctx, QWidget* parent) { return new RecordsPage(ctx, parent); });
    registry.registerPage(QString(route::sales), [](AppContext& ctx, QWidget* parent) { return new SalesPage(ctx, parent); });
}

} // namespace velmo
