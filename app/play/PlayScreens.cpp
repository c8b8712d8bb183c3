/*
 * Ties the home and paused-time routes to factories that build each page from the shared play
 * services.
 */
#include "PlayScreens.h"

#include "HomeScreen.h"
#include "PausedTimePage.h"
#include "shell/PageRegistry.h"
#include "shell/Routes.h"

namespace velmo {

// Both lambdas keep a reference to `services`, so it must outlive their last call.
void registerPlayScreens(PageRegistry& registry, PlayServices& services)
{
    registry.registerPage(
        QString(route::home), [&services](AppContext&, QWidget* parent) { return new HomeScreen(services, parent); });
    registry.registerPage(QString(route::pausedTime),
        [&services](AppContext&, QWidget* parent) { return new PausedTimePage(services, parent); });
}

} // namespace velmo
