/*
 * Describes each table twice: a Data struct with a plain value for each column, and a Companion
 * struct with the same members, in the same order, wrapped in std::optional. Every struct also
 * carries its table name, its own type name and a compile-time tuple that ties a column name and a
 * member name to a member pointer, so generic code can walk the columns without knowing the
 * struct. The structs have no behaviour beyond member-wise comparison. A column therefore lives in
 * four places, a member and a kFields entry in both structs, and the four have to change together.
 */
#pragma once

// Row records (one immutable copy of a row) and change sets (per column: a value to write, or
// nothing) of the seven tables. Generated once by hand from the table list; keep in column order.

#include "FieldTraits.h"

#include <QString>

#include <optional>

namespace velmo {

// An aggregate without constructors, so it can be filled by position in declaration order. Moving
// a member would silently shift such values wherever neighbours share a type, as status and
// consoleType do. The id has an initializer because a bare integer in a default-initialized struct
// would be indeterminate.
struct ConsoleData {
    qint64 id = 0;
    QString name;
    DateTime addedDate;
    QString status;
    // Held as text, not as a qint64 id, although another struct here describes a console_type
    // table with ids.
    QString consoleType;
    static constexpr const char* kTable = "console";
    static constexpr const char* kTypeName = "ConsoleData";
    // Has to stay below the members, since the initializer of a static member can name only what
    // is declared above it. A renamed member breaks the build here, but the two strings are not
    // checked by the compiler, and neither is a missing entry: a column left out still compares in
    // operator== yet is invisible to code that walks this tuple. A tuple rather than an array lets
    // entries for qint64, QString and DateTime members differ in type.
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &ConsoleData::id),
        field("name", "name", &ConsoleData::name),
        field("added_date", "addedDate", &ConsoleData::addedDate),
        field("status", "status", &ConsoleData::status),
        field("console_type", "consoleType", &ConsoleData::consoleType));
    // Compares the members in declaration order, so a newly added member joins in without a change
    // here. QString treats null and empty as equal, so two rows that differ just in that way
    // compare equal.
    bool operator==(const ConsoleData&) const = default;
};

// A default-constructed one has nothing set. To change the status alone, `ConsoleCompanion
// {.status = text}` leaves the other four members as nullopt; designated initializers must follow
// the declaration order. An engaged empty string is still a value, which is different from no
// value.
struct ConsoleCompanion {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<DateTime> addedDate;
    std::optional<QString> status;
    std::optional<QString> consoleType;
    static constexpr const char* kTable = "console";
    static constexpr const char* kTypeName = "ConsoleCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &ConsoleCompanion::id),
        field("name", "name", &ConsoleCompanion::name),
        field("added_date", "addedDate", &ConsoleCompanion::addedDate),
        field("status", "status", &ConsoleCompanion::status),
        field("console_type", "consoleType", &ConsoleCompanion::consoleType));
    // Two unset members are equal, while an unset one differs from any set one, even from a set 0
    // or a set empty string.
    bool operator==(const ConsoleCompanion&) const = default;
};

// The eight members from thirtyMinute to microphone are all QString, so swapping two of their
// pointers in kFields would still compile and cross the columns. Check the name strings against
// the pointer in each entry when editing.
struct ConsoleTypeData {
    qint64 id = 0;
    QString name;
    DateTime addedDate;
    QString thirtyMinute;
    QString noble;
    QString uprising;
    QString worrier;
    QString masterChief;
    QString predator;
    // Text here, whereas the member of the same name in RecordData is a bool, so the two cannot be
    // assigned to each other directly.
    QString multiplayer;
    QString microphone;
    static constexpr const char* kTable = "console_type";
    static constexpr const char* kTypeName = "ConsoleTypeData";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &ConsoleTypeData::id),
        field("name", "name", &ConsoleTypeData::name),
        field("added_date", "addedDate", &ConsoleTypeData::addedDate),
        field("thirty_minute", "thirtyMinute", &ConsoleTypeData::thirtyMinute),
        field("noble", "noble", &ConsoleTypeData::noble),
        field("uprising", "uprising", &ConsoleTypeData::uprising),
        field("worrier", "worrier", &ConsoleTypeData::worrier),
        field("master_chief", "masterChief", &ConsoleTypeData::masterChief),
        field("predator", "predator", &ConsoleTypeData::predator),
        field("multiplayer", "multiplayer", &ConsoleTypeData::multiplayer),
        field("microphone", "microphone", &ConsoleTypeData::microphone));
    bool operator==(const ConsoleTypeData&) const = default;
};

// Each optional wraps exactly the type its counterpart in ConsoleTypeData has. If a column changes
// type, change both, or a value read through one struct no longer fits the other.
struct ConsoleTypeCompanion {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<DateTime> addedDate;
    std::optional<QString> thirtyMinute;
    std::optional<QString> noble;
    std::optional<QString> uprising;
    std::optional<QString> worrier;
    std::optional<QString> masterChief;
    std::optional<QString> predator;
    std::optional<QString> multiplayer;
    std::optional<QString> microphone;
    static constexpr const char* kTable = "console_type";
    static constexpr const char* kTypeName = "ConsoleTypeCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &ConsoleTypeCompanion::id),
        field("name", "name", &ConsoleTypeCompanion::name),
        field("added_date", "addedDate", &ConsoleTypeCompanion::addedDate),
        field("thirty_minute", "thirtyMinute", &ConsoleTypeCompanion::thirtyMinute),
        field("noble", "noble", &ConsoleTypeCompanion::noble),
        field("uprising", "uprising", &ConsoleTypeCompanion::uprising),
        field("worrier", "worrier", &ConsoleTypeCompanion::worrier),
        field("master_chief", "masterChief", &ConsoleTypeCompanion::masterChief),
        field("predator", "predator", &ConsoleTypeCompanion::predator),
        field("multiplayer", "multiplayer", &ConsoleTypeCompanion::multiplayer),
        field("microphone", "microphone", &ConsoleTypeCompanion::microphone));
    bool operator==(const ConsoleTypeCompanion&) const = default;
};

// Both the amount and the date are text, so equality is textual: "10" and "10.0" count as
// different. Anything that sums or sorts these has to parse them first.
struct FinancialData {
    qint64 id = 0;
    QString money;
    QString date;
    static constexpr const char* kTable = "financial";
    static constexpr const char* kTypeName = "FinancialData";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &FinancialData::id),
        field("money", "money", &FinancialData::money),
        field("date", "date", &FinancialData::date));
    bool operator==(const FinancialData&) const = default;
};

// The date is an optional QString as in FinancialData, not a DateTime like the added_date columns
// of other tables.
struct FinancialCompanion {
    std::optional<qint64> id;
    std::optional<QString> money;
    std::optional<QString> date;
    static constexpr const char* kTable = "financial";
    static constexpr const char* kTypeName = "FinancialCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &FinancialCompanion::id),
        field("money", "money", &FinancialCompanion::money),
        field("date", "date", &FinancialCompanion::date));
    bool operator==(const FinancialCompanion&) const = default;
};

// The widest row, with twenty columns. Runs of members share a type (four DateTimes, then several
// bools), so filling it by position is easy to get wrong without a compile error; naming the
// members avoids that.
struct RecordData {
    qint64 id = 0;
    QString user;
    QString console;
    // This and timePurchased are DateTime values like startTime and endTime, not numeric
    // durations, so they cannot be used as a count of seconds without a conversion.
    DateTime timeRemaining;
    DateTime timePurchased;
    DateTime startTime;
    DateTime endTime;
    // The initializers on the flags and on timeCost matter: without them a `RecordData r;` would
    // leave these members indeterminate, and reading or comparing them would be undefined.
    bool canDeleteRecord = false;
    QString timer;
    QString timePurchasedList;
    bool multiplayer = false;
    bool micSupport = false;
    bool timePaused = false;
    bool timeUp = false;
    bool moneyAdded = false;
    bool bonus = false;
    double timeCost = 0.0;
    bool deleted = false;
    QString uid;
    QString photoUrl;
    static constexpr const char* kTable = "record";
    static constexpr const char* kTypeName = "RecordData";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &RecordData::id),
        field("user", "user", &RecordData::user),
        field("console", "console", &RecordData::console),
        field("time_remaining", "timeRemaining", &RecordData::timeRemaining),
        field("time_purchased", "timePurchased", &RecordData::timePurchased),
        field("start_time", "startTime", &RecordData::startTime),
        field("end_time", "endTime", &RecordData::endTime),
        field("can_delete_record", "canDeleteRecord", &RecordData::canDeleteRecord),
        field("timer", "timer", &RecordData::timer),
        field("time_purchased_list", "timePurchasedList", &RecordData::timePurchasedList),
        field("multiplayer", "multiplayer", &RecordData::multiplayer),
        field("mic_support", "micSupport", &RecordData::micSupport),
        field("time_paused", "timePaused", &RecordData::timePaused),
        field("time_up", "timeUp", &RecordData::timeUp),
        field("money_added", "moneyAdded", &RecordData::moneyAdded),
        field("bonus", "bonus", &RecordData::bonus),
        field("time_cost", "timeCost", &RecordData::timeCost),
        field("deleted", "deleted", &RecordData::deleted),
        field("uid", "uid", &RecordData::uid),
        field("photo_url", "photoUrl", &RecordData::photoUrl));
    // timeCost is compared exactly as a double, with no tolerance: 0.1 + 0.2 differs from 0.3, and
    // a NaN makes a record unequal even to its own copy.
    bool operator==(const RecordData&) const = default;
};

// Setting timePaused and endTime, for example, leaves the other eighteen members unset.
struct RecordCompanion {
    std::optional<qint64> id;
    std::optional<QString> user;
    std::optional<QString> console;
    std::optional<DateTime> timeRemaining;
    std::optional<DateTime> timePurchased;
    std::optional<DateTime> startTime;
    std::optional<DateTime> endTime;
    // An optional flag has three states: unset, false and true. `if (c.timeUp)` asks whether a
    // value is present and is true for a set false as well; use `c.timeUp == true` or dereference
    // after the check to test the value itself.
    std::optional<bool> canDeleteRecord;
    std::optional<QString> timer;
    std::optional<QString> timePurchasedList;
    std::optional<bool> multiplayer;
    std::optional<bool> micSupport;
    std::optional<bool> timePaused;
    std::optional<bool> timeUp;
    std::optional<bool> moneyAdded;
    std::optional<bool> bonus;
    // A set 0.0 is a cost of zero to write; nullopt is no change to the cost.
    std::optional<double> timeCost;
    std::optional<bool> deleted;
    std::optional<QString> uid;
    std::optional<QString> photoUrl;
    static constexpr const char* kTable = "record";
    static constexpr const char* kTypeName = "RecordCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &RecordCompanion::id),
        field("user", "user", &RecordCompanion::user),
        field("console", "console", &RecordCompanion::console),
        field("time_remaining", "timeRemaining", &RecordCompanion::timeRemaining),
        field("time_purchased", "timePurchased", &RecordCompanion::timePurchased),
        field("start_time", "startTime", &RecordCompanion::startTime),
        field("end_time", "endTime", &RecordCompanion::endTime),
        field("can_delete_record", "canDeleteRecord", &RecordCompanion::canDeleteRecord),
        field("timer", "timer", &RecordCompanion::timer),
        field("time_purchased_list", "timePurchasedList", &RecordCompanion::timePurchasedList),
        field("multiplayer", "multiplayer", &RecordCompanion::multiplayer),
        field("mic_support", "micSupport", &RecordCompanion::micSupport),
        field("time_paused", "timePaused", &RecordCompanion::timePaused),
        field("time_up", "timeUp", &RecordCompanion::timeUp),
        field("money_added", "moneyAdded", &RecordCompanion::moneyAdded),
        field("bonus", "bonus", &RecordCompanion::bonus),
        field("time_cost", "timeCost", &RecordCompanion::timeCost),
        field("deleted", "deleted", &RecordCompanion::deleted),
        field("uid", "uid", &RecordCompanion::uid),
        field("photo_url", "photoUrl", &RecordCompanion::photoUrl));
    bool operator==(const RecordCompanion&) const = default;
};

// Has its own table and is not what RecordData::timer holds: that member is a plain QString, not a
// TimerData or its id.
struct TimerData {
    qint64 id = 0;
    QString name;
    DateTime addedDate;
    QString password;
    static constexpr const char* kTable = "timer";
    static constexpr const char* kTypeName = "TimerData";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &TimerData::id),
        field("name", "name", &TimerData::name),
        field("added_date", "addedDate", &TimerData::addedDate),
        field("password", "password", &TimerData::password));
    bool operator==(const TimerData&) const = default;
};

// Its kTable must match TimerData's, as the pairing of the two structs rests on equal strings and
// not on any type relation.
struct TimerCompanion {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<DateTime> addedDate;
    std::optional<QString> password;
    static constexpr const char* kTable = "timer";
    static constexpr const char* kTypeName = "TimerCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &TimerCompanion::id),
        field("name", "name", &TimerCompanion::name),
        field("added_date", "addedDate", &TimerCompanion::addedDate),
        field("password", "password", &TimerCompanion::password));
    bool operator==(const TimerCompanion&) const = default;
};

// playTime is a 64-bit integer whose unit is not expressed in the type, and it starts at 0, so a
// default-constructed record looks the same as a user with no play time.
struct UserData {
    qint64 id = 0;
    QString name;
    DateTime addedDate;
    qint64 playTime = 0;
    QString owning;
    static constexpr const char* kTable = "user";
    static constexpr const char* kTypeName = "UserData";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &UserData::id),
        field("name", "name", &UserData::name),
        field("added_date", "addedDate", &UserData::addedDate),
        field("play_time", "playTime", &UserData::playTime),
        field("owning", "owning", &UserData::owning));
    bool operator==(const UserData&) const = default;
};

struct UserCompanion {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<DateTime> addedDate;
    // Tells "set to 0" from "leave alone", which the plain qint64 in UserData cannot.
    std::optional<qint64> playTime;
    std::optional<QString> owning;
    static constexpr const char* kTable = "user";
    static constexpr const char* kTypeName = "UserCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &UserCompanion::id),
        field("name", "name", &UserCompanion::name),
        field("added_date", "addedDate", &UserCompanion::addedDate),
        field("play_time", "playTime", &UserCompanion::playTime),
        field("owning", "owning", &UserCompanion::owning));
    bool operator==(const UserCompanion&) const = default;
};

// The one table here without an integer id: its first column is the text uid, so generic code must
// not assume that an `id` member exists or that the first kFields entry is a qint64.
struct OnlineUserData {
    QString uid;
    QString name;
    QString email;
    QString photoUrl;
    DateTime addedDate;
    qint64 playTime = 0;
    qint64 point = 0;
    QString owning;
    static constexpr const char* kTable = "online_user";
    static constexpr const char* kTypeName = "OnlineUserData";
    static constexpr auto kFields = std::make_tuple(
        field("uid", "uid", &OnlineUserData::uid),
        field("name", "name", &OnlineUserData::name),
        field("email", "email", &OnlineUserData::email),
        field("photo_url", "photoUrl", &OnlineUserData::photoUrl),
        field("added_date", "addedDate", &OnlineUserData::addedDate),
        field("play_time", "playTime", &OnlineUserData::playTime),
        field("point", "point", &OnlineUserData::point),
        field("owning", "owning", &OnlineUserData::owning));
    bool operator==(const OnlineUserData&) const = default;
};

// As uid is text, an unset uid and a set empty one are different states; test has_value() rather
// than isEmpty() to learn whether it was given.
struct OnlineUserCompanion {
    std::optional<QString> uid;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> photoUrl;
    std::optional<DateTime> addedDate;
    std::optional<qint64> playTime;
    std::optional<qint64> point;
    std::optional<QString> owning;
    static constexpr const char* kTable = "online_user";
    static constexpr const char* kTypeName = "OnlineUserCompanion";
    static constexpr auto kFields = std::make_tuple(
        field("uid", "uid", &OnlineUserCompanion::uid),
        field("name", "name", &OnlineUserCompanion::name),
        field("email", "email", &OnlineUserCompanion::email),
        field("photo_url", "photoUrl", &OnlineUserCompanion::photoUrl),
        field("added_date", "addedDate", &OnlineUserCompanion::addedDate),
        field("play_time", "playTime", &OnlineUserCompanion::playTime),
        field("point", "point", &OnlineUserCompanion::point),
        field("owning", "owning", &OnlineUserCompanion::owning));
    bool operator==(const OnlineUserCompanion&) const = default;
};

} // namespace velmo
