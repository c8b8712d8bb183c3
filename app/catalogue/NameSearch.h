#pragma once

#include "db/Query.h"

namespace velmo {

// The rows whose `name` matches `pattern` as a case-insensitive regular expression, anywhere in the
// name; an empty pattern lists every row. The pattern only ever travels as a bound argument. A pattern
// that is not a valid regular expression makes the query fail; lists then show no rows.
Query nameSearch(const QString& pattern);

} // namespace velmo
