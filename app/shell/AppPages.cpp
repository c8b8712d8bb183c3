#include "AppPages.h"

#include "PageRegistry.h"

namespace velmo {

void registerAppPages(PageRegistry& registry)
{
    // Each area adds its pages here as it builds them, one line per page:
    //   registry.registerPage(route::users, [](AppContext& ctx, QWidget* parent) { return new ...; });
    // and the owner of the sign-in chooses the first page with registry.setFirstRoute(...).
    (void)registry;
}

} // namespace velmo
