#pragma once

namespace velmo {

class PageRegistry;

// Puts the customers page and the consoles page into the navigator's registry.
void registerCataloguePages(PageRegistry& registry);

} // namespace velmo
