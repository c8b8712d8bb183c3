#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

namespace velmo {

// A preference key with the type of value it always holds.
template <class T>
struct PrefKey {
    QLatin1StringView name;
};

enum class PrefType { Bool, Int, Double, Text, TextList, EncryptedText };

// Every key the program uses, with its type. First-run defaults are in firstRunDefaults().
namespace pref {
inline constexpr PrefKey<bool> sidePanelResizeSmall{QLatin1StringView("side_panel_resize_small")};
inline constexpr PrefKey<bool> darkModeEnable{QLatin1StringView("darkModeEnable")};
inline constexpr PrefKey<bool> newVersion{QLatin1StringView("newVersion")};
inline constexpr PrefKey<bool> uploadedConsole{QLatin1StringView("uploadedConsole")};
inline constexpr PrefKey<bool> setTimePurchased{QLatin1StringView("setTimePurchased")};
inline constexpr PrefKey<bool> localUser{QLatin1StringView("localUser")};
inline constexpr PrefKey<double> backgroundOpacity{QLatin1StringView("backgroundOpacity")};
inline constexpr PrefKey<QString> hubName{QLatin1StringView("hubName")};
inline constexpr PrefKey<qint64> timerID{QLatin1StringView("timerID")};
// Held through the encrypted store: the current attendant's name.
inline constexpr PrefKey<QString> timer{QLatin1StringView("timer")};
inline constexpr PrefKey<QStringList> priceLabel{QLatin1StringView("priceLabel")};
inline constexpr PrefKey<QString> audioPath{QLatin1StringView("audioPath")};
inline constexpr PrefKey<double> volume{QLatin1StringView("volume")};
inline constexpr PrefKey<QString> backgroundImagePath{QLatin1StringView("backgroundImagePath")};
inline constexpr PrefKey<QStringList> color{QLatin1StringView("color")};
inline constexpr PrefKey<QString> adminPin{QLatin1StringView("adminPin")};
inline constexpr PrefKey<QString> pin{QLatin1StringView("pin")};
inline constexpr PrefKey<QString> name{QLatin1StringView("name")};
inline constexpr PrefKey<QString> authToken{QLatin1StringView("auth_token")};
inline constexpr PrefKey<QString> randomKey{QLatin1StringView("randomKey")};
inline constexpr PrefKey<QStringList> randomKeyList{QLatin1StringView("randomKeyList")};
// The uid of the hub owner who last signed in at this desk: the desk prices by it while nobody is signed in.
inline constexpr PrefKey<QString> deskOwnerUid {QLatin1StringView("deskOwnerUid")};
// The desk's own: a digest of each console booking already announced, newest first (bounded).
inline constexpr PrefKey<QStringList> announcedBookings{QLatin1StringView("announcedBookings")};
// The desk's own automatic backups: how many scheduled ones are kept per day, week and month (none
// stored: 7, 4 and 12), the owner's optional second folder, when the last scheduled and the last
// verified backup were made, when the owner was last warned of none, and since when the desk looks
// (seconds since the epoch).
inline constexpr PrefKey<qint64> backupDailyCount{QLatin1StringView("backupDailyCount")};
inline constexpr PrefKey<qint64> backupWeeklyCount{QLatin1StringView("backupWeeklyCount")};
inline constexpr PrefKey<qint64> backupMonthlyCount{QLatin1StringView("backupMonthlyCount")};
inline constexpr PrefKey<QString> backupSecondFolder{QLatin1StringView("backupSecondFolder")};
inline constexpr PrefKey<qint64> backupLastScheduledAt{QLatin1StringView("backupLastScheduledAt")};
inline constexpr PrefKey<qint64> backupLastVerifiedAt{QLatin1StringView("backupLastVerifiedAt")};
inline constexpr PrefKey<qint64> backupWarnedAt{QLatin1StringView("backupWarnedAt")};
inline constexpr PrefKey<qint64> backupWatchedSince{QLatin1StringView("backupWatchedSince")};
} // namespace pref

// One row of the key table: name, type and first-run default (invalid QVariant: none).
struct PrefSpec {
    QLatin1StringView name;
    PrefType type;
    QVariant firstRunDefault;
};

// The whole key table, in the order first-run defaults are written.
std::span<const PrefSpec> preferenceTable();

// The twelve column headings of the price table.
QStringList defaultPriceLabels();

// The current attendant's name when nobody has logged in.
inline constexpr QLatin1StringView kSeedTimerName("Timer");

} // namespace velmo
