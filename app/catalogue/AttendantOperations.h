#pragma once

#include "core/Outcome.h"
#include "db/Query.h"
#include "db/Records.h"

namespace velmo {

class Clock;
class Credentials;
class EncryptedStore;
class LocalDatabase;
class Preferences;

// Attendant accounts (table `timer`) and the attendant logged in at the desk.
class AttendantOperations {
public:
    AttendantOperations(LocalDatabase& db, Preferences& prefs, EncryptedStore& encrypted, const Clock& clock);

    // The first attendant added while nobody is logged in becomes the current attendant.
    Outcome add(const QString& name, const QString& password);
    Outcome rename(qint64 id, const QString& newName);
    // Accepts the logged-in attendant's password or the admin PIN. Deleting the current attendant
    // returns the desk to the seed attendant.
    Outcome remove(const Credentials& credentials, const QString& typed, qint64 id);
    // Logs `attendant` in when the typed text is its password, opening their shift with the opening
    // float typed in (an amount; empty is 0) and ending the shift before it. A float that is not an
    // amount, or a shift that cannot be written, refuses the log-in.
    Outcome switchLogin(const TimerData& attendant, const QString& typed, const QString& openingFloat = {});

    // Listed attendants (not the seed attendant), by name.
    static Query listQuery();

private:
    LocalDatabase& m_db;
    Preferences& m_prefs;
    EncryptedStore& m_encrypted;
    const Clock& m_clock;
};

} // namespace velmo
