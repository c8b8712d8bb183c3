#pragma once

#include <QString>

namespace velmo::bench {

// Fills a new database file with a year of a busy lounge: 50 consoles of 5 types and `records` play
// records (mostly finished, some deleted, a few paused and a few running), plus a sales row a day.
void makeBenchDatabase(const QString& path, int records = 100'000);

} // namespace velmo::bench
