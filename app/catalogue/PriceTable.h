#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

class AccountProvider;
class Preferences;

// The console-type price table: its twelve columns by position, the headings the owner may rename
// (kept under `priceLabel`) and the package names shown as tooltips of the package columns.
namespace pricetable {

inline constexpr int kFirstPrice = 2;       // "30 Mins"
inline constexpr int kLastPackage = 7;      // "5 Hrs"
inline constexpr int kMultiplayer = 8;
inline constexpr int kMicrophone = 9;
inline constexpr int kDate = 10;
inline constexpr int kDelete = 11;
inline constexpr int kColumnCount = 12;

// The `console_type` column written by the Change Price dialog for table position 2..9.
std::optional<QString> priceColumn(int position);
bool isMultiplierColumn(int position);
bool isRenamable(int position);

// The headings under `priceLabel`, completed with the defaults when the stored list is shorter.
QStringList headings(const Preferences& prefs);

// The package names of positions 2..7 (index 0 is position 2). The alternate set belongs to the
// special hub account of the build settings.
QStringList packageNames(bool alternate);
bool usesAlternatePackages(const AccountProvider& account);

} // namespace pricetable
} // namespace velmo
