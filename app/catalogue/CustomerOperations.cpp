/*
 * Carries out the changes to local customers and reports each as an Outcome with the text for the
 * user. Every guarded operation checks the admin PIN before it touches the database, and input is
 * checked before anything is written, so a refusal leaves the data as it was. add and rename share
 * the same test for a taken name. changeBalance does the most: it reads the customer, works out
 * the new balance, and writes it with its history line in one transaction. listQuery stands apart,
 * needs no instance, and supplies the search and order for the lists.
 */
#include "CustomerOperations.h"

#include "NameSearch.h"
#include "UniqueName.h"
#include "books/BooksWriter.h"
#include "core/Clock.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/Credentials.h"

#include <cmath>

namespace velmo {
namespace {

// The largest balance, and the largest amount paid or borrowed at once, in either direction. Below
// it a double still holds every cent exactly; far above anything a lounge sees.
constexpr double kLargestBalance = 1e12;

// Infinity and NaN are refused here too, and the limit itself is still allowed.
bool withinBalanceRange(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestBalance; }

} // namespace

CustomerOperations::CustomerOperations(LocalDatabase& db, const Clock& clock, QString attendant)
    : m_db(db), m_clock(clock), m_attendant(std::move(attendant))
{
}

Outcome CustomerOperations::add(const QString& name)
{
    // The trimmed name is both compared and stored; otherwise "Ama " could stand beside "Ama".
    const QString trimmed = name.trimmed();
    const Result<bool> taken = isNameTaken<UserData>(m_db, trimmed);
    if (!taken)
        return Outcome::error(taken.error());
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed));
    UserCompanion row;
    row.name = trimmed;
    row.addedDate = m_clock.now();
    row.playTime = 0;
    row.owning = QStringLiteral("00.00");
    if (auto inserted = m_db.insert(row); !inserted)
        return Outcome::error(inserted.error());
    return Outcome::success(trimmed + QStringLiteral(" is Added"));
}

Outcome CustomerOperations::rename(const Credentials& credentials, const QString& pinText, qint64 id,
                                   const QString& newName)
{
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Password"));
    // Passed with every failure from here on, while the wrong PIN above leaves it out, so that the
    // user can try the PIN again.
    constexpr bool kCloses = true;
    const QString trimmed = newName.trimmed();
    const Result<bool> taken = isNameTaken<UserData>(m_db, trimmed);
    if (!taken)
        return Outcome::error(taken.error(), kCloses);
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed), kCloses);
    // The name is the one field set here. Renaming a customer to the name already held also counts
    // as taken, because the test does not leave out the customer's own row.
    UserCompanion change;
    change.name = trimmed;
    if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {id}); !updated)
        return Outcome::error(updated.error(), kCloses);
    return Outcome::success(QStringLiteral("Name change successfully\nNew name is ") + trimmed);
}

Outcome CustomerOperations::remove(const Credentials& credentials, const QString& pinText, qint64 id)
{
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Password"));
    if (auto removed = m_db.remove(QStringLiteral("user"), QStringLiteral("id = ?"), {id}); !removed)
        return Outcome::error(removed.error());
    return Outcome::success(QStringLiteral("User Deleted"));
}

Outcome CustomerOperations::changeBalance(const Credentials& credentials, const QString& pinText, qint64 id,
                                          const QString& amountText, Balance direction)
{
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Password"));
    // Read before the amount is checked: the old balance and the name are needed for the sum, the
    // messages and the history line.
    const Result<UserData> customer = m_db.getSingle<UserData>(Query::filter(QStringLiteral("id = ?"), {id}));
    if (!customer)
        return Outcome::error(customer.error());
    const QString amountTyped = amountText.trimmed();
    const std::optional<double> amount = parseDecimal(amountTyped);
    if (!amount)
        return Outcome::error(QStringLiteral("Entered a wrong input\nEnter only digits"));
    if (!withinBalanceRange(*amount))
        return Outcome::error(QStringLiteral("Entered amount is too large"));
    // A balance that is not a number (edited by hand) is never overwritten with a guess.
    const std::optional<double> balance = parseDecimal(customer->owning);
    if (!balance)
        return Outcome::error(customer->name + QStringLiteral("'s balance ") + customer->owning
                              + QStringLiteral(" is not a number"));
    // With "50.0" stored and 20 typed, Pay gives 70 and Borrow gives 30. Borrowing 70 gives -20,
    // as a balance may go below zero.
    const double updatedBalance = direction == Balance::Pay ? *balance + *amount : *balance - *amount;
    // Checked again because two values within the limit can pass it together: a balance of 1e12
    // plus 1 is refused.
    if (!withinBalanceRange(updatedBalance))
        return Outcome::error(QStringLiteral("The new balance of ") + customer->name + QStringLiteral(" would be too large"));
    UserCompanion change;
    change.owning = decimalText(updatedBalance);
    BalanceChangeData line;
    line.changedAt = m_clock.now();
    line.customerId = id;
    line.customer = customer->name;
    line.attendant = m_attendant;
    line.kind = direction == Balance::Pay ? QStringLiteral("Pay") : QStringLiteral("Borrow");
    line.amount = *amount;
    // The history keeps the stored text as it was before, not a number formatted anew.
    line.balanceBefore = customer->owning;
    line.balanceAfter = *change.owning;
    // A failed update returns before the history line is written, and the failed status makes the
    // transaction fail as a whole.
    const Status written = m_db.transaction([&]() -> Status {
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {id}); !updated)
            return Status::of(updated);
        return BooksWriter(m_db).recordBalanceChange(line);
    });
    if (!written)
        return Outcome::error(written.error());
    // A successful Borrow has no message; Pay repeats the amount as typed, without the outer
    // spaces.
    if (direction == Balance::Borrow)
        return Outcome::success({});
    return Outcome::success(customer->name + QStringLiteral(" paid GH₵ ") + amountTyped);
}

Query CustomerOperations::listQuery(const QString& search, CustomerSort sort, bool descending)
{
    // The column name becomes part of the SQL text and cannot be bound, so it is picked from two
    // fixed words. Sorted as text, "100.0" comes before "20.0".
    const QString column = sort == CustomerSort::Owning ? QStringLiteral("owning") : QStringLiteral("name");
    return nameSearch(search.trimmed()).orderedBy(column, descending);
}

} // namespace velmo
