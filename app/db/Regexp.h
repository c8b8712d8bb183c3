#pragma once

struct sqlite3;

namespace velmo {

// Registers regexp(pattern, value[, flags]) on a connection, so that `value REGEXP pattern` works.
// Case-insensitive and matching anywhere in the value; flags 1 makes it case-sensitive. A pattern
// that is not a valid regular expression makes the query fail, and so does one that costs too much
// to match (runaway backtracking): the work of one query is bounded.
void registerRegexp(sqlite3* db);

} // namespace velmo
