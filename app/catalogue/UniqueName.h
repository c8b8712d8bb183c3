#pragma once

#include "db/LocalDatabase.h"

namespace velmo {

// Names of consoles, console types, attendants and customers are unique: a new or changed name is
// trimmed by the caller and compared exactly (case-sensitive, no folding) with every row of its table.
QString alreadyTakenMessage(const QString& name);

template <TableRow R>
Result<bool> isNameTaken(LocalDatabase& db, const QString& name)
{
    auto rows = db.get<R>(Query::filter(QStringLiteral("name = ?"), {name}).limitedTo(1));
    if (!rows)
        return Result<bool>::failure(rows.error());
    return !rows->isEmpty();
}

} // namespace velmo
