#pragma once

#include <QString>

namespace velmo::bench {

// Fills a new database file with a year of a busy lounge: 50 consoles of 5 types (more when more
// plays run) and `records` play records (mostly finished, some deleted, a few paused and the last
// `running` running, each on a console of its own), plus a sales row a day.
void makeBenchDatabase(const QString& path, int records = 100'000, int running = 10);

// Fills a new database file with `years` of a busy lounge and its books, ending now: `plays` play
// records started in time order (the last ten still running), each finished or paused play charged
// once or twice in the books at its end by the attendant of the shift then (two shifts a day), the
// days' sales entries equal to their items, and a few balance changes a day.
void makeBooksDatabase(const QString& path, int plays = 1'000'000, int years = 5);

} // namespace velmo::bench
