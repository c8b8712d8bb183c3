/*
 * Builds the console board from the local tables and works out how it differs from a board held
 * elsewhere. ofDesk reads the consoles and the running plays, joins them by console name and makes
 * one entry per key through consoleEntry. changesTo then keeps the entries that sameOnBoard finds
 * different. Nothing here writes to the database or the cloud; the caller merges the result.
 */
#include "BoardState.h"

#include "HubCloud.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "play/PlayOperations.h"

#include <QHash>

namespace velmo {

namespace {

const QString kBusy = QStringLiteral("Busy");
const QString kNamesKey = QStringLiteral("consoles");

DateTime wholeSeconds(DateTime at)
{
    return DateTime::fromSeconds(at.secondsSinceEpoch());
}

// The real instant a running play ends.
DateTime endOf(const RecordData& record, DateTime now)
{
    // The record's own full end is preferred. Otherwise the end is counted from now: at 22:30 a
    // stored 01:15 gives an end 2 h 45 min later, past midnight.
    if (const std::optional<DateTime> end = PlayOperations::realEnd(record))
        return *end;
    return wholeSeconds(now) + PlayOperations::remainingTime(record.endTime, now);
}

// Whether the board's map `have` shows what `want` shows: the same console and status, and the
// same end to the second (none on both counts as the same).
bool sameOnBoard(const DocumentFields& want, const DocumentValue& have)
{
    if (!have.isMap())
        return false;
    // Anything but a string reads as empty, so a missing status equals an empty one. The customer
    // is not compared, so a difference there alone sends nothing.
    const auto text = [](const DocumentValue& v) { return v.isString() ? v.toString() : QString(); };
    if (text(have.value(QStringLiteral("status"))) != text(want.value(QStringLiteral("status"))))
        return false;
    if (text(have.value(QStringLiteral("console"))) != text(want.value(QStringLiteral("console"))))
        return false;
    const DocumentValue wantEnd = want.value(QStringLiteral("endTime"));
    const DocumentValue haveEnd = have.value(QStringLiteral("endTime"));
    if (!wantEnd.isTimestamp())
        return !haveEnd.isTimestamp();
    // Whole seconds are compared, so 10,200,000 and 10,900,000 microseconds both count as 10 and
    // match.
    return haveEnd.isTimestamp() && haveEnd.toMicroseconds() / 1'000'000 == wantEnd.toMicroseconds() / 1'000'000;
}

} // namespace

DocumentFields BoardState::consoleEntry(
    const QString& console, const QString& status, const QString& customer, DateTime endTime)
{
    // Customer and end are dropped unless the status is exactly "Busy", whatever the caller
    // passed.
    const bool busy = status == kBusy;
    return {{QStringLiteral("status"), status}, {QStringLiteral("console"), console},
        {QStringLiteral("user"), busy ? DocumentValue(customer) : DocumentValue(nullptr)},
        {QStringLiteral("endTime"), busy ? DocumentValue(endTime.toQDateTime().toUTC()) : DocumentValue(nullptr)}};
}

Result<BoardState> BoardState::ofDesk(LocalDatabase& db, DateTime now)
{
    const auto consoles = db.get<ConsoleData>();
    if (!consoles)
        return Result<BoardState>::failure(consoles.error());
    const auto running
        = db.get<RecordData>(Query::filter(QStringLiteral("time_paused = 0 AND time_up = 0 AND deleted = 0"))
                                 .orderedBy(QStringLiteral("id")));
    if (!running)
        return Result<BoardState>::failure(running.error());
    // The newest running play of each console (there is one unless something went wrong).
    QHash<QString, RecordData> plays;
    // The plays come in ascending id order and insert replaces, so the highest id stays.
    for (const RecordData& record : *running)
        plays.insert(record.console, record);

    BoardState state;
    for (const ConsoleData& console : *consoles) {
        state.names.append(console.name);
        const QString key = consoleKey(console.name);
        // An entry under this key would overwrite the list of names in the same document. The
        // console's name is still in that list.
        if (key == kNamesKey)
            continue;
        // Different names can give the same key. Busy followed by a free console keeps the busy
        // entry; any other pair lets the later one replace the earlier.
        const DocumentValue earlier = state.entries.value(key);
        if (earlier.value(QStringLiteral("status")).toString() == kBusy && console.status != kBusy)
            continue;
        // For a busy console this first entry holds an empty customer and a default end, and both
        // branches below replace them. A running play counts only while its console is marked
        // busy.
        DocumentFields entry = consoleEntry(console.name, console.status, {}, DateTime());
        if (const auto play = plays.constFind(console.name); console.status == kBusy && play != plays.cend()) {
            entry = consoleEntry(console.name, kBusy, play->user, endOf(*play, now));
        } else if (console.status == kBusy) {
            // Busy without a running play: busy all the same, with nobody and no end to show.
            entry.insert(QStringLiteral("user"), nullptr);
            entry.insert(QStringLiteral("endTime"), nullptr);
        }
        state.entries.insert(key, entry);
    }
    return state;
}

DocumentFields BoardState::changesTo(const DocumentFields& board) const
{
    DocumentFields changes;
    // Only the desk's keys are visited, so an entry the board has for some other console is left
    // alone.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (!sameOnBoard(it.value().toMap(), board.value(it.key())))
            changes.insert(it.key(), it.value());
    // An array already on the board is kept as it is, even when its names differ from the desk's.
    if (!board.value(kNamesKey).isArray()) {
        DocumentArray list;
        for (const QString& name : names)
            list.append(name);
        changes.insert(kNamesKey, list);
    }
    return changes;
}

} // namespace velmo
