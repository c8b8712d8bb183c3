#pragma once

namespace velmo {

class PageRegistry;

// Puts the admin settings page into the navigator's registry.
void registerAdminPages(PageRegistry& registry);

} // namespace velmo
