/*
 * Looks up page factories by route name and falls back to a placeholder page for an unknown one.
 */
#include "PageRegistry.h"

#include "PlaceholderPage.h"
#include "Routes.h"

namespace velmo {

void PageRegistry::registerPage(const QString& route, PageFactory factory)
{
    // Registering a route again replaces its earlier factory.
    m_factories.insert(route, std::move(factory));
}

QStringList PageRegistry::routes() const
{
    QStringList names = m_factories.keys();
    // QHash returns its keys in no fixed order.
    names.sort();
    return names;
}

QWidget* PageRegistry::create(const QString& route, AppContext& ctx, QWidget* parent) const
{
    const auto it = m_factories.constFind(route);
    if (it != m_factories.cend())
        return (*it)(ctx, parent);
    return new PlaceholderPage(ctx, nav::none, route, parent);
}

QString PageRegistry::firstRoute(AppContext& ctx) const
{
    // Without a chooser the answer is the home route.
    return m_firstRoute ? m_firstRoute(ctx) : QString(route::home);
}

} // namespace velmo
