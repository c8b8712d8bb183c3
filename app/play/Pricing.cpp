/*
 * Turns a duration into a price. The member price() finds the account's package set and the
 * console type's row, then hands both to the static price(), which does the arithmetic without
 * touching the database. That one adds the half-hour part and the package or hourly part, then
 * multiplies the sum by the two factors. Prices are stored as text, so each one needed is parsed
 * on the way, and text that is not a number fails the whole price with invalidDouble().
 */
#include "Pricing.h"

#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {
namespace {

// The price column a package of `g` hours uses, and whether it is charged per hour.
struct PackagePrice {
    const QString ConsoleTypeData::*column = nullptr; // null: no package price
    bool perHour = false;
};

// Hour counts without a package of their own fall back to the hourly price: in the default set 5
// hours cost the flat `predator` price, while 6 hours cost 6 times `noble`. With no whole hour the
// column stays null, so 20 minutes cost the half-hour price alone.
PackagePrice packageFor(int g, PackageSet set)
{
    if (g <= 0)
        return {};
    const PackagePrice hourly{&ConsoleTypeData::noble, true};
    if (set == PackageSet::Default) {
        switch (g) {
        case 2: return {&ConsoleTypeData::uprising, false};
        case 3: return {&ConsoleTypeData::worrier, false};
        case 4: return {&ConsoleTypeData::masterChief, false};
        case 5: return {&ConsoleTypeData::predator, false};
        default: return hourly;
        }
    }
    switch (g) {
    case 3: return {&ConsoleTypeData::uprising, false};
    case 5: return {&ConsoleTypeData::worrier, false};
    case 10: return {&ConsoleTypeData::masterChief, false};
    case 24: return {&ConsoleTypeData::predator, false};
    default: return hourly;
    }
}

std::optional<double> number(const QString& text) { return parseDecimal(text); }

// A multiplier column: the factor it gives when the record uses it. Zero means "no multiplier"
// (new types hold "0.0"), so a zero factor leaves the price as it is instead of making play free.
std::optional<double> factor(bool used, const QString& text)
{
    // A multiplier the record does not use is never parsed, so bad text in its column cannot fail
    // the price.
    if (!used)
        return 1.0;
    const std::optional<double> value = number(text);
    if (!value)
        return std::nullopt;
    return *value == 0.0 ? 1.0 : *value;
}

} // namespace

bool Pricing::isNoMultiplier(const QString& text)
{
    // Unreadable text gives false: it is an error for price() to report, not a missing multiplier.
    const std::optional<double> value = number(text);
    return value && *value == 0.0;
}

Pricing::Pricing(LocalDatabase& db, const AccountProvider& account, QString specialUid)
    : m_db(db),
      m_account(account),
      m_specialUid(std::move(specialUid)),
      m_typeByNameSql(db.selectSql(QString::fromLatin1(ConsoleTypeData::kTable), columnNames<ConsoleTypeData>(),
                                   Query::filter(QStringLiteral("name = ?")).limitedTo(1)))
{
}

const QString& Pricing::invalidDouble()
{
    static const QString text = QStringLiteral("Invalid double");
    return text;
}

int Pricing::steppedMinutes(int minutes)
{
    if (minutes <= 0)
        return 0;
    return minutes <= 30 ? 30 : 60;
}

// 2 h 45 min counts as 3 hours, while 2 h 30 min stays at 2 and pays the half-hour price on top.
int Pricing::hourCount(int hours, int minutes) { return hours + (steppedMinutes(minutes) == 60 ? 1 : 0); }

Result<double> Pricing::price(int hours, int minutes, const QString& consoleType, bool multiplayer,
                              bool micSupport) const
{
    // Comes before the type lookup so that a failure here is reported even for an unknown console
    // type, which would otherwise price at 0.
    const Result<PackageSet> set = packageSetFor(m_account, m_specialUid);
    if (!set)
        return Result<double>::failure(set.error());
    auto types = m_db.selectRows<ConsoleTypeData>(m_typeByNameSql, {consoleType});
    if (!types)
        return Result<double>::failure(types.error());
    if (types->isEmpty())
        return 0.0;
    return price(hours, minutes, types->first(), *set, multiplayer, micSupport);
}

Result<double> Pricing::price(int hours, int minutes, const ConsoleTypeData& type, PackageSet set, bool multiplayer,
                              bool micSupport)
{
    const int stepped = steppedMinutes(minutes);
    const int g = hourCount(hours, minutes);

    double base = 0.0;
    if (stepped == 30) {
        const std::optional<double> half = number(type.thirtyMinute);
        if (!half)
            return Result<double>::failure(invalidDouble());
        base += *half;
    }
    if (const PackagePrice package = packageFor(g, set); package.column) {
        const std::optional<double> value = number(type.*package.column);
        if (!value)
            return Result<double>::failure(invalidDouble());
        base += package.perHour ? g * *value : *value;
    }
    const std::optional<double> multiplayerFactor = factor(multiplayer, type.multiplayer);
    const std::optional<double> micFactor = factor(micSupport, type.microphone);
    if (!multiplayerFactor || !micFactor)
        return Result<double>::failure(invalidDouble());
    // The factors scale the half-hour part too: with thirtyMinute 5, noble 8 and a multiplayer
    // factor of 1.5, 1 h 20 min costs (5 + 8) * 1.5 = 19.5.
    return base * *multiplayerFactor * *micFactor;
}

} // namespace velmo
