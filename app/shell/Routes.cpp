/*
 * Holds the side panel's entries in two constant tables and finds one by number or by route. The
 * lookups go through the top table, then the bottom one, and return pointers into them, which stay
 * valid for the whole run.
 */
#include "Routes.h"

#include <array>

namespace velmo {
namespace {
using L = QLatin1StringView;
// The order here is the order on screen and is independent of the entry numbers: reports is 9 yet
// sits in this list, while settings is 5 and sits at the foot. Numbers must therefore not be used
// as positions.
constexpr std::array kTop = {
    NavEntry{nav::home, route::home, L("Home"), L("home"), L("navHome")},
    NavEntry{nav::users, route::users, L("Users"), L("users"), L("navUsers")},
    NavEntry{nav::consoles, route::consoles, L("Consoles / TVs"), L("gamepad"), L("navConsoles")},
    NavEntry{nav::pausedTime, route::pausedTime, L("Paused Time"), L("paused"), L("navPausedTime")},
    NavEntry{nav::records, route::records, L("Records"), L("records"), L("navRecords")},
    NavEntry{nav::booked, route::booked, L("Booked Console"), L("booked"), L("navBookedConsole")},
    NavEntry{nav::sales, route::sales, L("Sales"), L("sales"), L("navSales")},
    NavEntry{nav::reports, route::reports, L("Reports"), L("reports"), L("navReports")},
};
constexpr std::array kBottom = {
    NavEntry{nav::account, route::account, L(""), L("account"), L("navAccount")},
    NavEntry{nav::adminSettings, route::adminSettings, L("Admin Settings"), L("admin"), L("navAdminSettings")},
    NavEntry{nav::settings, route::settings, L("Settings"), L("settings"), L("navSettings")},
};
} // namespace

std::span<const NavEntry> topNavEntries() { return kTop; }
std::span<const NavEntry> bottomNavEntries() { return kBottom; }

// Null for numbers without an entry, such as nav::toggle and nav::none.
const NavEntry* navEntry(int index)
{
    for (const auto& list : {topNavEntries(), bottomNavEntries()})
        for (const NavEntry& e : list)
            if (e.index == index)
                return &e;
    return nullptr;
}

// Null for pages outside the panel, such as the sign-in page.
const NavEntry* navEntryForRoute(QStringView route)
{
    for (const auto& list : {topNavEntries(), bottomNavEntries()})
        for (const NavEntry& e : list)
            if (e.route == route)
                return &e;
    return nullptr;
}

} // namespace velmo
