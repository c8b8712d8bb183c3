/*
 * Carries out the changes to attendant accounts and keeps the desk's current attendant in step
 * with them. Each operation makes its checks first, then writes to the database, and touches the
 * stored log-in last, so a refused or failed write leaves the log-in as it was. Results come back
 * as an Outcome holding the text for the user.
 */
#include "AttendantOperations.h"

#include "CurrentAttendant.h"
#include "UniqueName.h"
#include "books/Shifts.h"
#include "core/Clock.h"
#include "db/LocalDatabase.h"
#include "prefs/Credentials.h"
#include "prefs/PasswordEncoding.h"
#include "prefs/Preferences.h"

namespace velmo {

AttendantOperations::AttendantOperations(LocalDatabase& db, Preferences& prefs, EncryptedStore& encrypted,
                                         const Clock& clock)
    : m_db(db), m_prefs(prefs), m_encrypted(encrypted), m_clock(clock)
{
}

Outcome AttendantOperations::add(const QString& name, const QString& password)
{
    const QString trimmed = name.trimmed();
    const Result<bool> taken = isNameTaken<TimerData>(m_db, trimmed);
    // The result can fail or hold an answer: the first test is for a lookup that failed, the
    // second for a name in use.
    if (!taken)
        return Outcome::error(taken.error());
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed));
    TimerCompanion row;
    row.name = trimmed;
    row.addedDate = m_clock.now();
    row.password = encodePassword(password.trimmed());
    const Result<qint64> id = m_db.insert(row);
    if (!id)
        return Outcome::error(id.error());
    // An absent pref::pin is what counts as nobody logged in. The new id exists only after the
    // insert, so this can't come earlier.
    if (!m_prefs.get(pref::pin))
        setCurrentAttendant(m_prefs, m_encrypted, *id, trimmed, *row.password);
    return Outcome::success(trimmed + QStringLiteral(" is Added"));
}

Outcome AttendantOperations::rename(qint64 id, const QString& newName)
{
    const QString trimmed = newName.trimmed();
    const Result<bool> taken = isNameTaken<TimerData>(m_db, trimmed);
    if (!taken)
        return Outcome::error(taken.error());
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed));
    TimerCompanion change;
    // Only the name is set here, and the update is limited to the one id.
    change.name = trimmed;
    if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {id}); !updated)
        return Outcome::error(updated.error());
    return Outcome::success(QStringLiteral("Name changed to ") + trimmed);
}

Outcome AttendantOperations::remove(const Credentials& credentials, const QString& typed, qint64 id)
{
    if (!credentials.acceptsAttendantOrAdmin(typed))
        return Outcome::error(QStringLiteral("Wrong Password"));
    if (auto removed = m_db.remove(QStringLiteral("timer"), QStringLiteral("id = ?"), {id}); !removed)
        return Outcome::error(removed.error());
    // Comes after the delete, so a delete that fails leaves the attendant logged in.
    if (m_prefs.get(pref::timerID) == id)
        resetToSeedAttendant(m_prefs, m_encrypted);
    return Outcome::success(QStringLiteral("Timer Deleted"));
}

Outcome AttendantOperations::switchLogin(const TimerData& attendant, const QString& typed, const QString& openingFloat)
{
    if (!checkPassword(typed.trimmed(), attendant.password))
        return Outcome::error(QStringLiteral("Invalid Password"));
    // The shift is opened before the log-in is stored. In the other order, a float that is refused
    // would leave the new attendant current without a shift.
    if (const Result<qint64> shift = Shifts(m_db, m_clock).open(attendant.id, attendant.name, openingFloat); !shift)
        return Outcome::error(shift.error());
    setCurrentAttendant(m_prefs, m_encrypted, attendant.id, attendant.name, attendant.password);
    return Outcome::success(QStringLiteral("Successful logged as ") + attendant.name);
}

Query AttendantOperations::listQuery()
{
    // The seed attendant is kept out by its id, as ids from 0 up are listed.
    return Query::filter(QStringLiteral("id > -1")).orderedBy(QStringLiteral("name"));
}

} // namespace velmo
