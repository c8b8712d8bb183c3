#pragma once

#include <QString>

struct sqlite3;

namespace velmo {

// Registers regexp(pattern, value[, flags]) on a connection, so that `value REGEXP pattern` works.
// Case-insensitive and matching anywhere in the value; flags 1 makes it case-sensitive. A pattern
// that is not a valid regular expression makes the query fail, and so does one that costs too much
// to match (runaway backtracking): the work of one query is bounded.
void registerRegexp(sqlite3* db);

// Whether a query's failure text is the search pattern's fault (invalid, or too costly), as
// opposed to a fault of the database.
bool isSearchPatternError(const QString& error);

} // namespace velmo
