#pragma once

#include <QLatin1StringView>
#include <QString>

#include <span>

namespace velmo {

// Names of the pages the navigator can open.
namespace route {
inline constexpr QLatin1StringView home("HomeScreen");
inline constexpr QLatin1StringView users("UserScreen");
inline constexpr QLatin1StringView consoles("ConsoleScreen");
inline constexpr QLatin1StringView pausedTime("PauseTimeScreen");
inline constexpr QLatin1StringView records("RecordScreen");
inline constexpr QLatin1StringView booked("Book");
inline constexpr QLatin1StringView sales("FinancialScreen");
inline constexpr QLatin1StringView reports("ReportsScreen");
inline constexpr QLatin1StringView account("AccountScreen");
inline constexpr QLatin1StringView adminSettings("AdminSettingScreen");
inline constexpr QLatin1StringView settings("SettingScreen");
inline constexpr QLatin1StringView auth("AuthScreen");
inline constexpr QLatin1StringView verify("VerifyEmailScreen");
// Shown for the moment between the window's first paint and knowing whether anyone is signed in.
inline constexpr QLatin1StringView starting("StartingScreen");
} // namespace route

// The side panel's entry numbers; a page hands its own to the panel it embeds.
namespace nav {
inline constexpr int toggle = -1;
inline constexpr int home = 0;
inline constexpr int users = 1;
inline constexpr int consoles = 2;
inline constexpr int pausedTime = 3;
inline constexpr int records = 4;
inline constexpr int settings = 5;
inline constexpr int booked = 6;
inline constexpr int sales = 7;
inline constexpr int adminSettings = 8;
inline constexpr int reports = 9;
inline constexpr int account = 10;
// For a page that has no entry of its own.
inline constexpr int none = -100;
} // namespace nav

// One entry of the side panel.
struct NavEntry {
    int index;
    QLatin1StringView route;
    QLatin1StringView title;      // empty for the account entry, which shows the owner's name
    QLatin1StringView icon;       // file name under assets/icons, without ".svg"
    QLatin1StringView objectName; // the entry button's object name
};

// The entries at the top of the panel, in order, then those at its foot.
std::span<const NavEntry> topNavEntries();
std::span<const NavEntry> bottomNavEntries();
const NavEntry* navEntry(int index);
const NavEntry* navEntryForRoute(QStringView route);

} // namespace velmo
