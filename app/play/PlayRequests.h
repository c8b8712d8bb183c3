#pragma once

#include "core/DateTime.h"

#include <QString>

#include <optional>

namespace velmo {

// How the start and add-time dialogs' time field is read (preference "setTimePurchased").
enum class TimeMode {
    Purchased, // the picked value is a time-of-day duration: the time bought
    EndTime,   // the picked value is the planned end, as a time of day
};

inline TimeMode timeModeFromPreference(bool setTimePurchased)
{
    return setTimePurchased ? TimeMode::Purchased : TimeMode::EndTime;
}

// What the start play dialog collected.
struct StartPlayRequest {
    QString console;
    // The customer holder and whether the dialog offered a customer choice at all; without the
    // choice the record is for "Guest", while the cloud still gets the holder unchanged.
    QString customer;
    bool customerOffered = true;
    QString uid;      // online customer, empty for a local one
    QString photoUrl; // online customer's photo, empty for a local one
    DateTime picked;
    TimeMode mode = TimeMode::Purchased;
    bool multiplayer = false;
    bool micSupport = false;
};

// What the Add Extra Time dialog collected.
struct AddTimeRequest {
    bool fromAlert = false; // opened from the time-up alert rather than from the tile
    DateTime picked;
    TimeMode mode = TimeMode::Purchased;
    bool bonus = false;
    // Mirror the new end to the cloud (the dialog's "Add" button does; Enter in the PIN field does not).
    bool announce = true;
    // When the dialog opened from a tile: its time running out meanwhile refuses the addition.
    std::optional<DateTime> openedAt;
};

} // namespace velmo
