/*
 * Reads and writes the table that ties a play record to a console type. The type is copied from
 * the console table while the console still exists, so it can be looked up by record id
 * afterwards. The functions keep no state of their own and share only the database they are given.
 */
#include "PlayConsoleTypes.h"

#include "db/LocalDatabase.h"

namespace velmo {
namespace {

const QString kTable = QStringLiteral("play_console_type");

// The one column read of the table.
struct SoldOnType {
    QString consoleType;
    static constexpr const char* kTable = "play_console_type";
    static constexpr const char* kTypeName = "SoldOnType";
    static constexpr auto kFields = std::make_tuple(field("console_type", "consoleType", &SoldOnType::consoleType));
};

} // namespace

Status PlayConsoleTypes::remember(LocalDatabase& db, qint64 recordId, const QString& console)
{
    return Status::of(db.write(kTable,
        QStringLiteral("INSERT OR REPLACE INTO play_console_type (record_id, console_type) "
                       "SELECT ?, console_type FROM console WHERE name = ? ORDER BY id LIMIT 1"),
        {recordId, console}));
}

Status PlayConsoleTypes::rememberForConsole(LocalDatabase& db, const QString& console)
{
    // The one-row subquery is joined to every open play on the console, so two such plays get two
    // rows with the same type. If the console is gone the join is empty, and types remembered
    // earlier stay as they are.
    return Status::of(db.write(kTable,
        QStringLiteral("INSERT OR REPLACE INTO play_console_type (record_id, console_type) "
                       "SELECT r.id, c.console_type FROM record AS r, "
                       "(SELECT console_type FROM console WHERE name = ?1 ORDER BY id LIMIT 1) AS c "
                       "WHERE r.console = ?1 AND r.time_up = 0 AND r.deleted = 0"),
        {console}));
}

Result<QString> PlayConsoleTypes::soldOn(LocalDatabase& db, qint64 recordId)
{
    const auto rows = db.selectRows<SoldOnType>(
        db.selectSql(kTable, columnNames<SoldOnType>(), Query::filter(QStringLiteral("record_id = ?"))), {recordId});
    if (!rows)
        return Result<QString>::failure(rows.error());
    return rows->isEmpty() ? QString() : rows->first().consoleType;
}

Status PlayConsoleTypes::followRename(LocalDatabase& db, const QString& from, const QString& to)
{
    // Only the record's console name changes; remembered types are keyed by record id and stay
    // valid.
    return Status::of(db.write(QStringLiteral("record"),
        QStringLiteral("UPDATE record SET console = ? WHERE console = ? AND time_up = 0 AND deleted = 0"), {to, from}));
}

} // namespace velmo
