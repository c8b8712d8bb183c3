/*
 * Carries out the edits of console types: it checks the PIN first, then the input, and writes only
 * when both pass. Types and prices go to the console_type table, while the column headings are a
 * list in the preferences. Prices and multipliers are stored as text, so they are checked to be
 * finite numbers before a price change is saved. Each edit returns an Outcome with the message to
 * show, and calculateMultiplier() works on its two texts alone, without database or PIN.
 */
#include "ConsoleTypeOperations.h"

#include "PriceTable.h"
#include "UniqueName.h"
#include "core/Clock.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "prefs/Credentials.h"
#include "prefs/Preferences.h"

#include <cmath>

namespace velmo {
namespace {

// The text stored for a price or multiplier that nobody has entered, both in a new type and when
// an amount is left empty.
const QString kZero = QStringLiteral("0.0");

// A price or multiplier as typed: a finite decimal number, or nothing.
std::optional<double> amountOf(const QString& text)
{
    const std::optional<double> value = parseDecimal(text);
    // A parsed value can still be infinite or not a number, and neither could be used in a charge.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString notAnAmount(const QString& text)
{
    return QLatin1Char('"') + text + QStringLiteral("\" is not a valid amount");
}

} // namespace

ConsoleTypeOperations::ConsoleTypeOperations(LocalDatabase& db, Preferences& prefs, const Clock& clock)
    : m_db(db), m_prefs(prefs), m_clock(clock)
{
}

Outcome ConsoleTypeOperations::addType(const Credentials& credentials, const QString& pinText, const QString& name)
{
    constexpr bool kCloses = true;
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Password"), kCloses);
    // The same trimmed text is checked, stored and shown, so " Arcade " counts as taken when
    // "Arcade" exists.
    const QString trimmed = name.trimmed();
    const Result<bool> taken = isNameTaken<ConsoleTypeData>(m_db, trimmed);
    if (!taken)
        return Outcome::error(taken.error(), kCloses);
    if (*taken)
        return Outcome::error(alreadyTakenMessage(trimmed), kCloses);
    ConsoleTypeCompanion row;
    row.name = trimmed;
    row.addedDate = m_clock.now();
    // A new type starts with every price and both multipliers at zero, until changePrice() sets
    // them one at a time.
    row.thirtyMinute = row.noble = row.uprising = row.worrier = row.masterChief = row.predator = kZero;
    row.multiplayer = row.microphone = kZero;
    if (auto inserted = m_db.insert(row); !inserted)
        return Outcome::error(inserted.error(), kCloses);
    return Outcome::success(trimmed + QStringLiteral(" is Added"));
}

Outcome ConsoleTypeOperations::deleteType(const Credentials& credentials, const QString& pinText, qint64 id,
                                          const QString& name)
{
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Password"));
    // Consoles hold the name of their type, not its id, so the link is searched by name. One match
    // is enough to refuse, and the order by id makes the message name the same console each time.
    Query linked = Query::filter(QStringLiteral("console_type = ?"), {name}).orderedBy(QStringLiteral("id")).limitedTo(1);
    const auto consoles = m_db.get<ConsoleData>(linked);
    if (!consoles)
        return Outcome::error(consoles.error());
    if (!consoles->isEmpty())
        return Outcome::error(name + QStringLiteral(" is linked to ") + consoles->first().name);
    if (auto removed = m_db.remove(QStringLiteral("console_type"), QStringLiteral("id = ?"), {id}); !removed)
        return Outcome::error(removed.error());
    return Outcome::success(name + QStringLiteral(" Deleted"));
}

Outcome ConsoleTypeOperations::changePrice(const Credentials& credentials, const QString& pinText, const PriceChange& change)
{
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Pin"));
    // Turns the table position into the database column. A position without a price column is
    // refused here, before anything is written.
    const std::optional<QString> column = pricetable::priceColumn(change.position);
    if (!column)
        return Outcome::error(QStringLiteral("There is no price column %1").arg(change.position));
    const QString typed = change.amountText.trimmed();
    const bool multiplier = pricetable::isMultiplierColumn(change.position);
    // Typed text comes first, then the computed multiplier, then zero. With an empty field,
    // position 8 with "1.50" computed stores "1.50", but position 3 stores "0.0" whatever was
    // computed.
    QString value = typed;
    if (value.isEmpty())
        value = multiplier && !change.computedMultiplier.isEmpty() ? change.computedMultiplier : kZero;
    // Checks the value finally chosen, so a computed multiplier is tested like a typed one. The
    // text is then stored as it stands: "5" stays "5" and does not become "5.00".
    if (!amountOf(value))
        return Outcome::error(notAnAmount(value));
    if (auto updated = m_db.updateValues(QStringLiteral("console_type"), {{*column, value}}, QStringLiteral("id = ?"),
                                         {change.typeId});
        !updated)
        return Outcome::error(updated.error());
    if (multiplier)
        return Outcome::success(change.heading + QStringLiteral(" changed to ") + value);
    return Outcome::success(change.heading + QStringLiteral(" price changed to GH₵ ") + value);
}

Outcome ConsoleTypeOperations::changePriceLabel(const Credentials& credentials, const QString& pinText, int position,
                                                const QString& label)
{
    if (!credentials.acceptsAdmin(pinText))
        return Outcome::error(QStringLiteral("Wrong Pin"));
    // The position is used as a list index below, so it has to be checked first.
    if (!pricetable::isRenamable(position))
        return Outcome::error(QStringLiteral("The heading %1 cannot be renamed").arg(position));
    // The headings are saved as one list, so all of them are read, one is replaced and the whole
    // list is written back. Its index is the table position itself, with no offset.
    QStringList labels = pricetable::headings(m_prefs);
    labels[position] = label.trimmed();
    m_prefs.set(pref::priceLabel, labels);
    return Outcome::success(QStringLiteral("Changed Label Price"));
}

Result<QString> ConsoleTypeOperations::calculateMultiplier(const QString& plainPrice, const QString& withPrice)
{
    // Tested before parsing, so that a half-filled form gives the silent failure and not a message
    // about an invalid amount.
    if (plainPrice.trimmed().isEmpty() || withPrice.trimmed().isEmpty())
        return Result<QString>::failure({});
    const std::optional<double> plain = amountOf(plainPrice);
    if (!plain)
        return Result<QString>::failure(notAnAmount(plainPrice.trimmed()));
    const std::optional<double> with = amountOf(withPrice);
    if (!with)
        return Result<QString>::failure(notAnAmount(withPrice.trimmed()));
    if (*plain == 0.0)
        return Result<QString>::failure(QStringLiteral("A multiplier needs a price above zero"));
    // Dividing two finite numbers can still overflow, as 1e300 by 1e-300 does, so the result is
    // tested again.
    const double ratio = *with / *plain;
    if (!std::isfinite(ratio))
        return Result<QString>::failure(QStringLiteral("The multiplier is too large"));
    // A plain price of 10 and a price of 15 with the extra give 1.5, returned as "1.50"; 30 and 40
    // give "1.33".
    return QString::number(ratio, 'f', 2);
}

Query ConsoleTypeOperations::listQuery()
{
    // Ids from 0 upwards are listed; this leaves out the seed type, whose id is negative.
    return Query::filter(QStringLiteral("id > -1")).orderedBy(QStringLiteral("name"));
}

Query ConsoleTypeOperations::dropdownQuery() { return Query::filter(QStringLiteral("id > -1")); }

Query ConsoleTypeOperations::namedQuery(const QString& name)
{
    return Query::filter(QStringLiteral("name = ?"), {name});
}

} // namespace velmo
