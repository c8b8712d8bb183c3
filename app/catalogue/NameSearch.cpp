/*
 * Builds the name filter; an empty pattern skips REGEXP altogether.
 */
#include "NameSearch.h"

namespace velmo {

Query nameSearch(const QString& pattern)
{
    if (pattern.isEmpty())
        return Query::all();
    return Query::filter(QStringLiteral("name REGEXP ?"), {pattern});
}

} // namespace velmo
