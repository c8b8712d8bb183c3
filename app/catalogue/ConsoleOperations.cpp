/*
 * Makes the changes to the console table and builds the queries that list it. Where a password is
 * needed it is checked before the database is touched. Plays refer to a console by name, so
 * renaming and deleting also update what the plays know, in one transaction with the console's own
 * row. Failures come back as an Outcome with the error, successes with the text to show.
 */
#include "ConsoleOperations.h"

#include "NameSearch.h"
#include "UniqueName.h"
#include "core/Clock.h"
#include "db/LocalDatabase.h"
#include "play/PlayConsoleTypes.h"
#include "prefs/Credentials.h"

namespace velmo {
namespace {

// Starts with a line break, as it is added to the end of a success message; adding and renaming
// use it.
const QString kUploadReminder = QStringLiteral("\nUpload Console at Admin Settings");

} // namespace

ConsoleOperations::ConsoleOperations(LocalDatabase& db, const Clock& clock) : m_db(db), m_clock(clock) {}

Outcome ConsoleOperations::add(const QString& name, const QString& pickedType)
{
    const QString trimmed = name.trimmed();
    // The trimmed name is both checked and stored, so " Desk 1 " is looked up and saved as "Desk
    // 1".
    const Result<bool> taken = isNameTaken<ConsoleData>(m_db, trimmed);
    if (!taken)
        return Outcome::error(taken.error());
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed));
    ConsoleCompanion row;
    row.name = trimmed;
    row.addedDate = m_clock.now();
    row.status = kFree;
    // An empty pick becomes "Default", so a console is not stored with an empty type.
    row.consoleType = pickedType.isEmpty() ? kDefaultType : pickedType;
    if (auto inserted = m_db.insert(row); !inserted)
        return Outcome::error(inserted.error());
    return Outcome::success(trimmed + QStringLiteral(" is Added") + kUploadReminder);
}

Outcome ConsoleOperations::changeType(const Credentials& credentials, const QString& typed, qint64 id,
                                      const QString& pickedType)
{
    if (!credentials.acceptsAttendantOrAdmin(typed))
        return Outcome::error(QStringLiteral("Wrong Password"));
    // Unlike add, there is no fallback here: an empty pick is refused and the console keeps its
    // type.
    if (pickedType.isEmpty())
        return Outcome::error(QStringLiteral("Console Type not selected"));
    ConsoleCompanion change;
    change.consoleType = pickedType;
    if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {id}); !updated)
        return Outcome::error(updated.error());
    return Outcome::success(QStringLiteral("Console Type changed to ") + pickedType);
}

Outcome ConsoleOperations::rename(const Credentials& credentials, const QString& typed, qint64 id, const QString& newName)
{
    if (!credentials.acceptsAttendantOrAdmin(typed))
        return Outcome::error(QStringLiteral("Wrong Password"));
    // Given to each error after the password check, so those close the dialog; the wrong-password
    // error above goes without it.
    constexpr bool kCloses = true;
    const QString trimmed = newName.trimmed();
    const Result<bool> taken = isNameTaken<ConsoleData>(m_db, trimmed);
    if (!taken)
        return Outcome::error(taken.error(), kCloses);
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed), kCloses);
    // Read before the update, because the old name is needed to find the plays and is gone from
    // the row afterwards.
    const auto console = m_db.getSingle<ConsoleData>(Query::filter(QStringLiteral("id = ?"), {id}));
    if (!console)
        return Outcome::error(console.error(), kCloses);
    // The plays running or paused on the console follow it to its new name, in the same
    // transaction: their charges, Stop and Unpause find the console by that name.
    const Status done = m_db.transaction([&]() -> Status {
        ConsoleCompanion change;
        change.name = trimmed;
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {id}); !updated)
            return Status::of(updated);
        // For a rename from "Desk 1" to "Desk 2", the row gets the new name first, then the plays
        // held under "Desk 1" are moved to "Desk 2". A failure in either step is returned as the
        // status of the whole transaction.
        return PlayConsoleTypes::followRename(m_db, console->name, trimmed);
    });
    if (!done)
        return Outcome::error(done.error(), kCloses);
    return Outcome::success(QStringLiteral("Name changed to ") + trimmed + kUploadReminder);
}

Outcome ConsoleOperations::remove(const Credentials& credentials, const QString& typed, qint64 id)
{
    if (!credentials.acceptsAttendantOrAdmin(typed))
        return Outcome::error(QStringLiteral("Wrong Password"));
    // The row is fetched for its name, which the step for the plays needs; a console that can't be
    // read is not deleted.
    const auto console = m_db.getSingle<ConsoleData>(Query::filter(QStringLiteral("id = ?"), {id}));
    if (!console)
        return Outcome::error(console.error());
    // The plays running or paused on it keep the console type they were sold on, so they are still
    // charged by its prices.
    const Status done = m_db.transaction([&]() -> Status {
        // Must come before the delete: the console's type is stored in the row about to go. If it
        // fails, the delete is not tried.
        if (Status s = PlayConsoleTypes::rememberForConsole(m_db, console->name); !s)
            return s;
        return Status::of(m_db.remove(QStringLiteral("console"), QStringLiteral("id = ?"), {id}));
    });
    if (!done)
        return Outcome::error(done.error());
    return Outcome::success(QStringLiteral("Console Deleted"));
}

Outcome ConsoleOperations::forceFree(const QString& pickedName)
{
    if (pickedName.isEmpty())
        return Outcome::error(QStringLiteral("Console not selected"));
    // Only the status is set, and the row is found by name because the picker hands over a name
    // and no id.
    ConsoleCompanion change;
    change.status = kFree;
    if (auto updated = m_db.update(change, QStringLiteral("name = ?"), {pickedName}); !updated)
        return Outcome::error(updated.error());
    return Outcome::success(pickedName + QStringLiteral(" is free"));
}

Query ConsoleOperations::listQuery(const QString& search)
{
    // The search decides which names match; this adds the order.
    return nameSearch(search).orderedBy(QStringLiteral("name"));
}

Query ConsoleOperations::pickerQuery(const QString& status, const std::optional<QString>& type)
{
    // The type narrows the list only when one is given. An empty string still counts as given and
    // would match just consoles whose type is empty; nullopt is what means any type.
    if (type)
        return Query::filter(QStringLiteral("status = ? AND console_type = ?"), {status, *type})
            .orderedBy(QStringLiteral("name"));
    return Query::filter(QStringLiteral("status = ?"), {status}).orderedBy(QStringLiteral("name"));
}

} // namespace velmo
