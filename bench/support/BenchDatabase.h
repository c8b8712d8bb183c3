#pragma once

#include <QString>

namespace velmo::bench {

// Fills a new database file with a year of a busy lounge: 50 consoles of 5 types (more when more
// plays run) and `records` play records (mostly finished, some deleted, a few paused and the last
// `running` running, each on a console of its own), plus a sales row a day.
void makeBenchDatabase(const QString& path, int records = 100'000, int running = 10);

} // namespace velmo::bench
