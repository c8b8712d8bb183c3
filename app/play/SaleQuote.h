#pragma once

#include "PlayRequests.h"
#include "core/Result.h"

#include <chrono>

namespace velmo {

class LocalDatabase;
class PlayOperations;

// What a start of play or an addition of time is about to sell, for the dialogs to show while the
// attendant picks and to confirm before a long sale: an end time left at (or just behind) the
// current minute sells nearly a whole day.
struct SaleQuote {
    // A sale longer than this is confirmed once more.
    static constexpr std::chrono::hours kLongSale {12};

    std::chrono::seconds sold {0}; // hours and minutes only

    // The duration `picked` sells at `now`: the picked hours and minutes in purchased-time mode;
    // in end-time mode the time from now's hour and minute to the picked end, the next day when
    // the end is not later today (the duration Start play and Add time write).
    static SaleQuote of(TimeMode mode, DateTime picked, DateTime now);

    bool isLong() const { return sold > kLongSale; }
    // "Sells 2 h 15 min", "Sells 3 h", "Sells 45 min".
    QString text() const;
    // The second question before a long sale, with the duration and its price: "Sell 23 h 59 min
    // for GH₵ 264.0?" ("for free" for bonus time; the reason when the price cannot be read).
    QString longSaleQuestion(const Result<double>& price) const;

    // The price of this duration on `console` (priced by its console type) with the extras, as its
    // charge will be.
    Result<double> price(
        LocalDatabase& db, const PlayOperations& ops, const QString& console, bool multiplayer, bool micSupport) const;
};

} // namespace velmo
