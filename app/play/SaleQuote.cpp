/*
 * Works out the duration a sale covers, words it for the dialogs and prices it. of() fixes the
 * duration in `sold`, and the text, the question and the price all read that one value, so they
 * agree with each other. price() reads the console's row for its type and leaves the amount to
 * PlayOperations; its result, failure included, can go straight to longSaleQuestion().
 */
#include "SaleQuote.h"

#include "PlayOperations.h"
#include "core/DecimalText.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"

namespace velmo {

namespace {

QString durationText(std::chrono::seconds sold)
{
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(sold);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(sold - hours);
    // Tested before the minutes, so a zero duration reads "0 min" and not "0 h".
    if (hours.count() == 0)
        return QStringLiteral("%1 min").arg(minutes.count());
    if (minutes.count() == 0)
        return QStringLiteral("%1 h").arg(hours.count());
    return QStringLiteral("%1 h %2 min").arg(hours.count()).arg(minutes.count());
}

} // namespace

SaleQuote SaleQuote::of(TimeMode mode, DateTime picked, DateTime now)
{
    if (mode == TimeMode::Purchased)
        return {timeofday::hoursMinutes(picked)};
    // With now at 22:30 and an end picked at 01:00, this gives 2 h 30 min.
    return {timeofday::hoursMinutes(timeofday::minusHoursMinutes(picked, now))};
}

QString SaleQuote::text() const
{
    return QStringLiteral("Sells ") + durationText(sold);
}

QString SaleQuote::longSaleQuestion(const Result<double>& price) const
{
    const QString duration = durationText(sold);
    if (!price)
        return QStringLiteral("Sell %1?\nIts price cannot be read: %2").arg(duration, price.error());
    if (*price == 0)
        return QStringLiteral("Sell %1 for free?").arg(duration);
    return QStringLiteral("Sell %1 for GH₵ %2?").arg(duration, decimalText(*price));
}

Result<double> SaleQuote::price(
    LocalDatabase& db, const PlayOperations& ops, const QString& console, bool multiplayer, bool micSupport) const
{
    const auto row = db.get<ConsoleData>(Query::filter(QStringLiteral("name = ?"), {console}).limitedTo(1));
    if (!row)
        return Result<double>::failure(row.error());
    // Fails instead of giving a price of 0, which longSaleQuestion() would word as "for free".
    if (row->isEmpty())
        return Result<double>::failure(QStringLiteral("The console %1 no longer exists.").arg(console));
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(sold);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(sold - hours);
    return ops.priceOf(
        timeofday::make(int(hours.count()), int(minutes.count())), row->first().consoleType, multiplayer, micSupport);
}

} // namespace velmo
