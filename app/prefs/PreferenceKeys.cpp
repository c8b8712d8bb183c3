/*
 * Supplies the default price headings and the table of preference keys. The table is built on the
 * first call and shared by later ones. applyFirstRunDefaults walks it from top to bottom and
 * writes the default of each row whose key is missing, except where `timer` belongs to another
 * attendant. A row with {} holds an invalid QVariant, so nothing is written for it.
 */
#include "PreferenceKeys.h"

#include "ConsoleUploadMark.h"

#include <vector>

namespace velmo {

// These serve as the first-run value of `priceLabel`, so a change here does not reach a desk that
// already has that entry stored.
QStringList defaultPriceLabels()
{
    return {QStringLiteral("ID"),    QStringLiteral("Name"),  QStringLiteral("30 Mins"),     QStringLiteral("1 Hr"),
            QStringLiteral("2 Hr"),  QStringLiteral("3 Hrs"), QStringLiteral("4 Hrs"),       QStringLiteral("5 Hrs"),
            QStringLiteral("Multiplayer"), QStringLiteral("Mic"), QStringLiteral("Date"), QStringLiteral("Del")};
}

std::span<const PrefSpec> preferenceTable()
{
    using namespace pref;
    // The type column picks how a default is converted and, for EncryptedText, which store writes
    // it. Were `timer` listed as Text, its name would be stored plainly under a key meant to hold
    // cipher text.
    static const std::vector<PrefSpec> table = {
        {sidePanelResizeSmall.name, PrefType::Bool, false},
        {darkModeEnable.name, PrefType::Bool, true},
        {newVersion.name, PrefType::Bool, false},
        {uploadedConsole.name, PrefType::Bool, false},
        {uploadedConsoleUid.name, PrefType::Text, {}},
        {setTimePurchased.name, PrefType::Bool, true},
        {localUser.name, PrefType::Bool, true},
        {backgroundOpacity.name, PrefType::Double, 0.1},
        {hubName.name, PrefType::Text, QStringLiteral("Hub")},
        {timerID.name, PrefType::Int, qint64(-1)},
        {timer.name, PrefType::EncryptedText, QString(kSeedTimerName)},
        {priceLabel.name, PrefType::TextList, defaultPriceLabels()},
        {audioPath.name, PrefType::Text, {}},
        {volume.name, PrefType::Double, {}},
        {backgroundImagePath.name, PrefType::Text, {}},
        {color.name, PrefType::TextList, {}},
        {adminPin.name, PrefType::Text, {}},
        {pin.name, PrefType::Text, {}},
        {name.name, PrefType::Text, {}},
        {authToken.name, PrefType::Text, {}},
        {randomKey.name, PrefType::Text, {}},
        {randomKeyList.name, PrefType::TextList, {}},
        {deskOwnerUid.name, PrefType::Text, {}},
        {announcedBookings.name, PrefType::TextList, {}},
        {backupDailyCount.name, PrefType::Int, {}},
        {backupWeeklyCount.name, PrefType::Int, {}},
        {backupMonthlyCount.name, PrefType::Int, {}},
        {backupSecondFolder.name, PrefType::Text, {}},
        {backupLastScheduledAt.name, PrefType::Int, {}},
        {backupLastVerifiedAt.name, PrefType::Int, {}},
        {backupWarnedAt.name, PrefType::Int, {}},
        {backupWatchedSince.name, PrefType::Int, {}},
    };
    // The returned span only borrows the rows; the vector has to be static for it to outlive this
    // call.
    return table;
}

} // namespace velmo
