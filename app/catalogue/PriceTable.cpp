/*
 * Maps positions of the price table to database columns and supplies its headings and package
 * names. The position constants of the header tie these together, so the order of the lists here
 * must follow them.
 */
#include "PriceTable.h"

#include "BuildSettings.h"
#include "core/AccountProvider.h"
#include "prefs/Preferences.h"

namespace velmo::pricetable {

std::optional<QString> priceColumn(int position)
{
    static const char* const columns[] = {"thirty_minute", "noble",   "uprising",    "worrier",
                                          "master_chief",  "predator", "multiplayer", "microphone"};
    // The bounds check keeps the index inside the array: position 2 gives index 0,
    // "thirty_minute", and position 9 gives index 7, "microphone".
    if (position < kFirstPrice || position > kMicrophone)
        return std::nullopt;
    return QString::fromLatin1(columns[position - kFirstPrice]);
}

bool isMultiplierColumn(int position) { return position == kMultiplayer || position == kMicrophone; }

bool isRenamable(int position) { return position >= kFirstPrice && position <= kLastPackage; }

QStringList headings(const Preferences& prefs)
{
    QStringList labels = prefs.get(pref::priceLabel, defaultPriceLabels());
    const QStringList defaults = defaultPriceLabels();
    // A stored list of three labels keeps them and takes the defaults from index 3 on; a longer
    // list is not cut.
    for (qsizetype i = labels.size(); i < defaults.size(); ++i)
        labels << defaults.at(i);
    return labels;
}

QStringList packageNames(bool alternate)
{
    if (alternate)
        return {QStringLiteral("30 Minutes"), QStringLiteral("Noble"),       QStringLiteral("Uprising"),
                QStringLiteral("Worrier"),    QStringLiteral("MasterChief"), QStringLiteral("Predator")};
    return {QStringLiteral("30 Minutes"), QStringLiteral("1 Hour"),  QStringLiteral("2 Hours"),
            QStringLiteral("3 Hours"),    QStringLiteral("4 Hours"), QStringLiteral("5 Hours")};
}

bool usesAlternatePackages(const AccountProvider& account)
{
    const Result<QString> uid = account.currentUid();
    // When no uid can be had, the ordinary names apply.
    return uid.ok() && *uid == QLatin1String(build::kSpecialAccountUid);
}

} // namespace velmo::pricetable
