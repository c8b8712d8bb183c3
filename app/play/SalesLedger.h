#pragma once

#include "books/ChargeItemData.h"
#include "core/DateTime.h"
#include "core/Result.h"

#include <QList>

#include <QList>
#include <QString>

namespace velmo {

class LocalDatabase;

// The running sales total of each calendar day (table `financial`): one row per day, dated in the
// "yMMMMd" pattern, its money written as the shortest decimal text.
class SalesLedger {
public:
    explicit SalesLedger(LocalDatabase& db);

    // Adds the charges `items` (their amounts, in their order) to the entry of the day of `when`,
    // creating the entry with the first charge: one read and one write; then itemises each in the
    // books, dated `when` on that day's entry, so a day's items always sum to its entry. Call inside
    // a transaction: its write lock keeps two charges from both reading the same old total. A
    // failure before the entry is written ("Invalid double" when the stored total is not a number,
    // a refused write) leaves nothing written; one after it (an item that cannot be written) sets
    // `entryWritten`, and the caller must roll its transaction back.
    Status add(QList<ChargeItemData> items, DateTime when, bool* entryWritten = nullptr);

    static QString dayText(DateTime when);

private:
    Status addToDay(const QList<double>& amounts, const QString& day);

    LocalDatabase& m_db;
    // Built once: the connection keeps each compiled.
    QString m_readDaySql;
    QString m_writeDaySql;
};

} // namespace velmo
