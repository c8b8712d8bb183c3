/*
 * Feeds the generic name picker with console or console type names: each constructor passes a
 * function that runs its query through one shared helper and keeps just the name of every row.
 */
#include "ConsolePicker.h"

#include "ConsoleOperations.h"
#include "ConsoleTypeOperations.h"
#include "db/LocalDatabase.h"

namespace velmo {
namespace {

// R can be any record type that has a name field. A failed read passes its error on, while a query
// without matches gives an empty list, not an error.
template <class R>
Result<QStringList> namesOf(LocalDatabase& db, const Query& query)
{
    const auto rows = db.get<R>(query);
    if (!rows)
        return Result<QStringList>::failure(rows.error());
    QStringList names;
    for (const R& row : *rows)
        names << row.name;
    return names;
}

} // namespace

ConsolePicker::ConsolePicker(LocalDatabase& db, SelectionHolder& holder, const QString& status,
                             const std::optional<QString>& consoleType, QWidget* parent)
    : NamePicker([&db, status, consoleType] { return namesOf<ConsoleData>(db, ConsoleOperations::pickerQuery(status, consoleType)); },
                 QStringLiteral("Console"), QStringLiteral("No Console"), holder, parent)
{
    setObjectName(QStringLiteral("consolePicker"));
}

// The function holds the database by reference, so the database must live as long as the function
// can be called.
ConsoleTypeDropdown::ConsoleTypeDropdown(LocalDatabase& db, SelectionHolder& holder, QWidget* parent)
    : NamePicker([&db] { return namesOf<ConsoleTypeData>(db, ConsoleTypeOperations::dropdownQuery()); },
                 QStringLiteral("Console Type"), QStringLiteral("No Console Type"), holder, parent)
{
    setObjectName(QStringLiteral("consoleTypeDropdown"));
}

} // namespace velmo
