#pragma once

namespace velmo {

class PageRegistry;

// Puts every area's real pages into the registry, in place of the plain stand-ins.
void registerAppPages(PageRegistry& registry);

} // namespace velmo
