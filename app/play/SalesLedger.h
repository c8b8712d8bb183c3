#pragma once

#include "core/DateTime.h"
#include "core/Result.h"

#include <QString>

namespace velmo {

class LocalDatabase;

// The running sales total of each calendar day (table `financial`): one row per day, dated in the
// "yMMMMd" pattern, its money written as the shortest decimal text.
class SalesLedger {
public:
    explicit SalesLedger(LocalDatabase& db);

    // Adds `amount` to the entry of the day of `when`, creating the entry with the first charge.
    // The read and the write run in one transaction (a savepoint inside the caller's), so two
    // charges never both read the same old total. "Invalid double" when the stored total is not a
    // number; nothing is written then.
    Status add(double amount, DateTime when);

    static QString dayText(DateTime when);

private:
    LocalDatabase& m_db;
    // Built once: the connection keeps each compiled.
    QString m_readDaySql;
    QString m_writeDaySql;
};

} // namespace velmo
