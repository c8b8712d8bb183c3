#pragma once

namespace velmo {

class PageRegistry;
class PlayServices;

// Puts the home screen and the Paused Time page into the registry. `services` must outlive every
// page the registry builds.
void registerPlayScreens(PageRegistry& registry, PlayServices& services);

} // namespace velmo
