#pragma once

#include "core/DateTime.h"
#include "core/Result.h"

#include <QList>
#include <QString>

namespace velmo {

class LocalDatabase;

// The running sales total of each calendar day (table `financial`): one row per day, dated in the
// "yMMMMd" pattern, its money written as the shortest decimal text.
class SalesLedger {
public:
    explicit SalesLedger(LocalDatabase& db);

    // Adds `amounts`, in their order, to the entry of the day of `when`, creating the entry with
    // the first charge: one read and one write. Call inside a transaction (its write lock keeps two
    // charges from both reading the same old total). "Invalid double" when the stored total is not
    // a number; nothing is written then, nor when the write fails.
    Status add(const QList<double>& amounts, DateTime when);

    static QString dayText(DateTime when);

private:
    LocalDatabase& m_db;
    // Built once: the connection keeps each compiled.
    QString m_readDaySql;
    QString m_writeDaySql;
};

} // namespace velmo
