#pragma once

#include "core/Outcome.h"
#include "core/Result.h"
#include "db/Query.h"
#include "db/Records.h"

#include <optional>

namespace velmo {

class Clock;
class Credentials;
class LocalDatabase;
class Preferences;

// What the Change Price dialog asks for: a column of one console type.
struct PriceChange {
    qint64 typeId = 0;
    QString heading;           // the column's heading, as shown
    int position = 0;          // 2..9, the position in the price table
    QString amountText;        // the amount field
    QString computedMultiplier; // filled by Calculate Pricing; empty when none
};

// The owner's editor of console types and their prices. Every change is guarded by the admin PIN.
class ConsoleTypeOperations {
public:
    ConsoleTypeOperations(LocalDatabase& db, Preferences& prefs, const Clock& clock);

    // The add dialog closes whatever the outcome.
    Outcome addType(const Credentials& credentials, const QString& pinText, const QString& name);
    // Refused while a console names the type.
    Outcome deleteType(const Credentials& credentials, const QString& pinText, qint64 id, const QString& name);
    // Refused when the value to store is not a finite number (a lone "." passes the amount filter):
    // every charge on the type would fail on it.
    Outcome changePrice(const Credentials& credentials, const QString& pinText, const PriceChange& change);
    // Renames the heading of position 2..7 and saves the whole list under `priceLabel`.
    Outcome changePriceLabel(const Credentials& credentials, const QString& pinText, int position, const QString& label);

    // The multiplier "with" / "plain" with two decimals ("1.50"). A failure with the reason when the
    // plain price is zero or either text is not a number; a failure with no text (nothing to say,
    // nothing happens) while a field is empty.
    static Result<QString> calculateMultiplier(const QString& plainPrice, const QString& withPrice);

    // Listed types (not the seed type "Default"), by name.
    static Query listQuery();
    // The same types in stored order, for the console type dropdown.
    static Query dropdownQuery();
    // The type of a console, looked up by the console's type name.
    static Query namedQuery(const QString& name);

private:
    LocalDatabase& m_db;
    Preferences& m_prefs;
    const Clock& m_clock;
};

} // namespace velmo
