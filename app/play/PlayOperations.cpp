#include "PlayOperations.h"

#include "AddTimeRules.h"
#include "PlayConsoleTypes.h"
#include "PlayCloud.h"
#include "books/AttendantAtDesk.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/ConsoleUploadMark.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"

namespace velmo {
namespace {

const QString kBusy = QStringLiteral("Busy");
const QString kFree = QStringLiteral("Free");
const QString kGuest = QStringLiteral("Guest");

Query byId(qint64 id) { return Query::filter(QStringLiteral("id = ?"), {id}); }

// The columns of a play record that its time-up charge reads; the others keep their defaults.
struct ChargedRecord : RecordData {
    static constexpr const char* kTypeName = "ChargedRecord";
    static constexpr auto kFields = std::make_tuple(
        field("id", "id", &RecordData::id),
        field("user", "user", &RecordData::user),
        field("console", "console", &RecordData::console),
        field("time_purchased", "timePurchased", &RecordData::timePurchased),
        field("time_purchased_list", "timePurchasedList", &RecordData::timePurchasedList),
        field("multiplayer", "multiplayer", &RecordData::multiplayer),
        field("mic_support", "micSupport", &RecordData::micSupport),
        field("time_paused", "timePaused", &RecordData::timePaused),
        field("time_up", "timeUp", &RecordData::timeUp),
        field("time_cost", "timeCost", &RecordData::timeCost),
        field("money_added", "moneyAdded", &RecordData::moneyAdded),
        field("deleted", "deleted", &RecordData::deleted));
};

// In end-time mode an end at the current hour and minute buys nothing (or, read modulo a day,
// nearly a day): the picker was left at now, or the mode was switched without picking again.
Status endTimeAfterNow(TimeMode mode, DateTime picked, DateTime now)
{
    if (mode == TimeMode::EndTime && picked.hour() == now.hour() && picked.minute() == now.minute())
        return Status::failure(QStringLiteral("Pick an end time later than now."));
    return {};
}

} // namespace

PlayOperations::PlayOperations(LocalDatabase& db, Preferences& prefs, EncryptedStore& encrypted, const Clock& clock,
                               const AccountProvider& account, PlayCloud& cloud)
    : m_db(db),
      m_prefs(prefs),
      m_encrypted(encrypted),
      m_clock(clock),
      m_account(account),
      m_cloud(cloud),
      m_pricing(db, account),
      m_ledger(db),
      m_charger(db, m_pricing, m_ledger, clock),
      m_owed(db, account, clock),
      m_recordByIdSql(db.selectSql(QString::fromLatin1(ChargedRecord::kTable), columnNames<ChargedRecord>(), byId(0))),
      m_markChargedSql(
          QStringLiteral("UPDATE record SET time_cost = ?, time_purchased_list = ?, money_added = ? WHERE id = ?"))
{
}

Status PlayOperations::setConsoleStatus(const QString& console, const QString& status)
{
    ConsoleCompanion change;
    change.status = status;
    return Status::of(m_db.update(change, QStringLiteral("name = ?"), {console}));
}

Result<QString> PlayOperations::currentAttendant() const
{
    const Result<QString> name = m_encrypted.getText(QString(pref::timer.name));
    if (!name)
        return Result<QString>::failure(QStringLiteral("The logged-in attendant cannot be read: ") + name.error());
    return name;
}

Result<RecordData> PlayOperations::runningRecord(const RecordData& seen, std::optional<DateTime> openedAt) const
{
    const auto current = m_db.getSingle<RecordData>(byId(seen.id));
    if (!current)
        return Result<RecordData>::failure(current.error());
    // Paused, stopped, deleted or extended meanwhile: the dialog shows a play that is gone.
    if (current->timePaused || current->timeUp || current->deleted || current->endTime != seen.endTime)
        return Result<RecordData>::failure(
            QStringLiteral("%1 on %2 has changed since this was opened.").arg(seen.user, seen.console));
    // A countdown that reached zero while the dialog was open belongs to its time-up alert.
    if (openedAt) {
        const std::chrono::seconds left = remainingTime(seen.endTime, *openedAt);
        if (left <= std::chrono::seconds(0) || m_clock.now() >= *openedAt + left)
            return Result<RecordData>::failure(QStringLiteral("Time is up for %1 on %2.").arg(seen.user, seen.console));
    }
    return *current;
}

bool PlayOperations::consoleListUploaded() const { return velmo::consoleListUploaded(m_prefs, m_account); }

Result<qint64> PlayOperations::startPlay(const StartPlayRequest& request)
{
    const Result<QString> attendant = currentAttendant();
    if (!attendant)
        return Result<qint64>::failure(attendant.error());
    const DateTime now = m_clock.now();
    if (Status s = endTimeAfterNow(request.mode, request.picked, now); !s)
        return Result<qint64>::failure(s.error());
    const bool purchased = request.mode == TimeMode::Purchased;
    // End-time mode: the purchase is the time from now (hours and minutes) to the picked end.
    const DateTime duration = purchased ? request.picked : timeofday::minusHoursMinutes(request.picked, now);
    const DateTime end = purchased ? now + timeofday::hoursMinutes(request.picked) : request.picked;

    RecordCompanion record;
    record.user = request.customerOffered ? request.customer : kGuest;
    record.console = request.console;
    record.timeRemaining = duration;
    record.timePurchased = duration;
    record.startTime = now;
    record.endTime = end;
    record.canDeleteRecord = true;
    record.timer = *attendant;
    record.timePurchasedList = QString();
    record.multiplayer = request.multiplayer;
    record.micSupport = request.micSupport;
    record.timePaused = false;
    record.timeUp = false;
    record.moneyAdded = false;
    record.bonus = false;
    record.deleted = false;
    record.uid = request.uid;
    record.photoUrl = request.photoUrl;

    qint64 id = 0;
    const Status done = m_db.transaction([&]() -> Status {
        const Result<qint64> inserted = m_db.insert(record);
        if (!inserted)
            return Status::of(inserted);
        id = *inserted;
        if (Status s = setConsoleStatus(request.console, kBusy); !s)
            return s;
        return PlayConsoleTypes::remember(m_db, id, request.console);
    });
    if (!done)
        return Result<qint64>::failure(done.error());
    if (consoleListUploaded())
        m_cloud.setBusy(request.console, request.customer, end);
    return id;
}

Status PlayOperations::addTime(const RecordData& seen, const AddTimeRequest& request)
{
    const Result<RecordData> record = runningRecord(seen, request.fromAlert ? std::nullopt : request.openedAt);
    if (!record)
        return Status::of(record);
    const DateTime now = m_clock.now();
    if (Status s = endTimeAfterNow(request.mode, request.picked, now); !s)
        return s;
    const Result<RecordCompanion> change = addTimeChange(*record, request, now);
    if (!change)
        return Status::of(change);
    ChargeOutcome outcome;
    const Status done = m_db.transaction([&]() -> Status {
        // From the alert the time-up charged everything before; a time-up charge that could not be
        // written is made now, before the addition starts a fresh list.
        if (request.fromAlert) {
            const Result<ChargeOutcome> pending = chargePending(*record, chargekind::timeUp);
            if (!pending)
                return Status::failure(QStringLiteral("No time was added: the charge failed: ") + pending.error());
            outcome = *pending;
        }
        return Status::of(m_db.update(*change, QStringLiteral("id = ?"), {record->id}));
    });
    if (!done)
        return done;
    tellOwed(*record, outcome);
    if (request.announce && consoleListUploaded())
        m_cloud.setBusy(record->console, record->user, newRealEnd(*record, request, now));
    return {};
}

std::optional<DateTime> PlayOperations::realEnd(const RecordData& record)
{
    DateTime end = record.endTime;
    if (const LocalFields e = record.endTime.local(); e.year < 2000) {
        // An end written by an addition in end-time mode keeps only its time of day. A play runs
        // less than a day from its start or last resume, so it ends the first time that time of
        // day comes after then.
        const LocalFields s = record.startTime.local();
        end = DateTime::fromLocal(s.year, s.month, s.day, e.hour, e.minute, e.second);
        while (end <= record.startTime)
            end = DateTime::fromLocal(
                end.local().year, end.local().month, end.local().day + 1, e.hour, e.minute, e.second);
        return end;
    }
    while (end < record.startTime)
        end = end + std::chrono::hours(24);
    return end;
}

DateTime PlayOperations::newRealEnd(const RecordData& record, const AddTimeRequest& request, DateTime now)
{
    // The stored end counts only by its time of day (in end-time mode its date is an early one), so
    // the real instants come from now and the time left. The play's old end: ahead of now while it
    // runs, just behind now when its time-up alert asked for more.
    std::chrono::seconds left = remainingTime(record.endTime, now);
    if (request.fromAlert && left > std::chrono::seconds(0))
        left -= std::chrono::hours(24);
    if (request.mode == TimeMode::Purchased)
        return now + left + timeofday::hoursMinutes(request.picked);
    // End-time mode: the next time the picked hour and minute come.
    const std::chrono::seconds untilPicked = remainingTime(timeofday::make(request.picked.hour(), request.picked.minute()), now);
    return now + untilPicked;
}

Status PlayOperations::pause(const RecordData& seen, std::optional<DateTime> openedAt)
{
    const Result<RecordData> current = runningRecord(seen, openedAt);
    if (!current)
        return Status::of(current);
    const RecordData& record = *current;
    const DateTime now = m_clock.now();
    const DateTime left = timeofday::minusTimeOfDay(record.endTime, now);
    ChargeOutcome outcome;
    const Status done = m_db.transaction([&]() -> Status {
        if (Status s = setConsoleStatus(record.console, kFree); !s)
            return s;
        // A portion that cannot be priced is kept as owed; only a failed write rolls the pause
        // back, so the play keeps running with its portions still to be charged.
        const Result<ChargeOutcome> charged = chargeOrOwe(record, chargekind::pause);
        if (!charged)
            return Status::failure(QStringLiteral("The play was not paused: the charge failed: ") + charged.error());
        outcome = *charged;
        // The pause and the charge are one write of the record.
        RecordCompanion change;
        change.timeRemaining = left;
        change.endTime = now;
        change.timePurchasedList = QString();
        change.timePaused = true;
        change.moneyAdded = true;
        change.timeCost = outcome.cost;
        return Status::of(m_db.update(change, QStringLiteral("id = ?"), {record.id}));
    });
    if (!done)
        return done;
    tellOwed(record, outcome);
    if (consoleListUploaded())
        m_cloud.setFree(record.console);
    if (!record.uid.isEmpty())
        m_cloud.setPaused(record.uid, record.console, left, now);
    return {};
}

Status PlayOperations::resume(const RecordData& seen, const QString& console)
{
    const auto current = m_db.getSingle<RecordData>(byId(seen.id));
    if (!current)
        return Status::of(current);
    if (!current->timePaused || current->deleted)
        return Status::failure(QStringLiteral("%1 is no longer paused.").arg(seen.user));
    const RecordData& record = *current;
    const Result<QString> attendant = currentAttendant();
    if (!attendant)
        return Status::of(attendant);
    const DateTime now = m_clock.now();
    const DateTime end = now + timeofday::hms(record.timeRemaining);
    RecordCompanion change;
    change.console = console;
    change.startTime = now;
    change.endTime = end;
    change.canDeleteRecord = false;
    change.timer = *attendant;
    change.timePaused = false;
    // The record's cost counts the day it was started on; resumed on another day it starts afresh.
    if (formatDate(record.startTime, DateFormat::YearMonthDayShort) != formatDate(now, DateFormat::YearMonthDayShort))
        change.timeCost = 0.0;
    const Status done = m_db.transaction([&]() -> Status {
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {record.id}); !updated)
            return Status::of(updated);
        if (Status s = setConsoleStatus(console, kBusy); !s)
            return s;
        return PlayConsoleTypes::remember(m_db, record.id, console);
    });
    if (!done)
        return done;
    if (consoleListUploaded())
        m_cloud.setBusy(console, record.user, end);
    if (!record.uid.isEmpty())
        m_cloud.setResumed(record.uid);
    return {};
}

Status PlayOperations::stop(const RecordData& seen)
{
    const auto current = m_db.getSingle<RecordData>(byId(seen.id));
    if (!current)
        return Status::of(current);
    if (current->timePaused || current->timeUp || current->deleted)
        return Status::failure(QStringLiteral("%1 on %2 is no longer playing.").arg(seen.user, seen.console));
    const RecordData& record = *current;
    ChargeOutcome outcome;
    const Status done = m_db.transaction([&]() -> Status {
        // Normally the time-up charged everything; a time-up charge that could not be written is
        // made now (what cannot be priced is kept as owed: the play ends all the same).
        const Result<ChargeOutcome> pending = chargeOrOwe(record, chargekind::stop);
        if (!pending)
            return Status::failure(QStringLiteral("The play was not stopped: the charge failed: ") + pending.error());
        outcome = *pending;
        if (Status s = setConsoleStatus(record.console, kFree); !s)
            return s;
        // The stop and that charge are one write of the record.
        RecordCompanion change;
        change.timeRemaining = timeofday::zero();
        change.timeUp = true;
        change.moneyAdded = true;
        if (!record.moneyAdded || !record.timePurchasedList.isEmpty()) {
            change.timePurchasedList = QString();
            change.timeCost = outcome.cost;
        }
        return Status::of(m_db.update(change, QStringLiteral("id = ?"), {record.id}));
    });
    if (!done)
        return done;
    tellOwed(record, outcome);
    if (consoleListUploaded())
        m_cloud.setFree(record.console);
    return {};
}

Status PlayOperations::deleteRecord(const RecordData& seen, std::optional<DateTime> openedAt)
{
    // A play stopped, paused or charged at its time-up while the confirmation was open is not the
    // one it asked about: deleting it would hide a charged play from the records but not from the
    // day's sales.
    const Result<RecordData> current = runningRecord(seen, openedAt);
    if (!current)
        return Status::of(current);
    const RecordData& record = *current;
    const DateTime now = m_clock.now();
    const Status done = m_db.transaction([&]() -> Status {
        RecordCompanion change;
        change.endTime = now;
        change.deleted = true;
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {record.id}); !updated)
            return Status::of(updated);
        return setConsoleStatus(record.console, kFree);
    });
    if (!done)
        return done;
    if (consoleListUploaded())
        m_cloud.setFree(record.console);
    return {};
}

void PlayOperations::withdrawDeletePermission(qint64 recordId)
{
    const auto record = m_db.getSingle<RecordData>(byId(recordId));
    if (!record || !record->canDeleteRecord)
        return;
    RecordCompanion change;
    change.canDeleteRecord = false;
    (void)m_db.update(change, QStringLiteral("id = ?"), {recordId});
}

std::chrono::seconds PlayOperations::remainingTime(DateTime endTime, DateTime now)
{
    return timeofday::hms(timeofday::minusTimeOfDay(endTime, now));
}

std::chrono::seconds PlayOperations::remainingTime(const RecordData& record) const
{
    return remainingTime(record.endTime, m_clock.now());
}

Result<double> PlayOperations::chargeTimeUp(const RecordData& seen)
{
    Result<double> charged = 0.0;
    RecordData record;
    ChargeOutcome outcome;
    const Status done = m_db.transaction([&]() -> Status {
        // What the record says now: a time-up charged before (a rebuild of the screens, a restart
        // of the program) finds nothing left to charge.
        const auto current = m_db.selectRows<ChargedRecord>(m_recordByIdSql, {seen.id});
        if (!current)
            return Status::of(current);
        if (current->isEmpty())
            return Status::failure(QStringLiteral("No row matches."));
        record = current->first();
        if (record.timePaused || record.timeUp || record.deleted)
            return {};
        const Result<ChargeOutcome> pending = chargePending(record, chargekind::timeUp);
        if (!pending)
            return Status::of(pending); // all or nothing: a failed write leaves every portion pending
        outcome = *pending;
        charged = outcome.charged;
        return {};
    });
    if (!done)
        return Result<double>::failure(done.error());
    tellOwed(record, outcome);
    return charged;
}

Result<PlayOperations::ChargeOutcome> PlayOperations::chargeOrOwe(const RecordData& record, QLatin1StringView kind)
{
    const Result<QList<DateTime>> portions = PlayCharger::unchargedPortions(record);
    if (!portions)
        return Result<ChargeOutcome>::failure(portions.error());
    ChargeOutcome outcome;
    outcome.cost = record.timeCost;
    if (portions->isEmpty())
        return outcome;
    const Result<QString> type = m_charger.consoleTypeOf(record);
    // Every portion is priced first (pricing writes nothing); why each one that cannot be priced
    // is owed, empty for the priced ones.
    QList<ChargeItemData> items;
    QStringList owedWhy;
    const QString attendant = attendantAtDesk(m_encrypted);
    for (DateTime portion : *portions) {
        if (!type) {
            owedWhy << type.error();
            continue;
        }
        const Result<double> price = m_charger.priceOf(portion, *type, record.multiplayer, record.micSupport);
        if (price) {
            ChargeItemData item;
            item.recordId = record.id;
            item.console = record.console;
            item.consoleType = *type;
            item.user = record.user;
            item.attendant = attendant;
            item.portionSeconds = qint64(timeofday::hoursMinutes(portion).count());
            item.amount = *price;
            item.kind = QString(kind);
            items << item;
        }
        owedWhy << (price ? QString() : price.error());
    }
    // The priced portions go to the day's entry in one write, then to the books. When the entry
    // cannot take them (its total is not a number, the write is refused) that write left nothing
    // behind, and they are owed for the same reason; when the books cannot, the whole charge fails.
    bool entryWritten = false;
    if (Status added = m_ledger.add(items, m_clock.now(), &entryWritten); !added) {
        if (entryWritten)
            return Result<ChargeOutcome>::failure(added.error());
        for (QString& why : owedWhy)
            if (why.isEmpty())
                why = added.error();
        items.clear();
    }
    // Added one by one, as separate charges would.
    for (const ChargeItemData& item : std::as_const(items)) {
        outcome.charged += item.amount;
        outcome.cost += item.amount;
    }
    for (qsizetype i = 0; i < portions->size(); ++i) {
        if (owedWhy.at(i).isEmpty())
            continue;
        if (Status kept = m_owed.keep(record, type ? *type : QString(), portions->at(i), owedWhy.at(i)); !kept)
            return Result<ChargeOutcome>::failure(kept.error());
        ++outcome.owed;
        outcome.reason = owedWhy.at(i);
    }
    return outcome;
}

Result<PlayOperations::ChargeOutcome> PlayOperations::chargePending(const RecordData& record, QLatin1StringView kind)
{
    const Result<ChargeOutcome> outcome = chargeOrOwe(record, kind);
    if (!outcome)
        return outcome;
    if (record.moneyAdded && record.timePurchasedList.isEmpty())
        return outcome; // nothing was pending
    // Charged or owed: no portions left, and the purchase paid; with its cost, one write.
    if (auto updated = m_db.write(QString::fromLatin1(RecordData::kTable), m_markChargedSql,
                                  {outcome->cost, FieldTraits<QString>::toSql(QString()), FieldTraits<bool>::toSql(true),
                                   record.id});
        !updated)
        return Result<ChargeOutcome>::failure(updated.error());
    return outcome;
}

void PlayOperations::tellOwed(const RecordData& record, const ChargeOutcome& outcome) const
{
    if (outcome.owed == 0 || !m_notice)
        return;
    m_notice(QStringLiteral("%1 on %2 could not be charged (%3). The charge is kept under Owed Charges in Admin "
                            "Settings: charge it there once the price is fixed.")
                 .arg(record.user, record.console, outcome.reason));
}

Result<double> PlayOperations::priceOf(DateTime portion, const QString& consoleType, bool multiplayer,
                                       bool micSupport) const
{
    return m_charger.priceOf(portion, consoleType, multiplayer, micSupport);
}

Result<double> PlayOperations::chargePortion(DateTime portion, const QString& consoleType, bool multiplayer,
                                             bool micSupport, qint64 recordId)
{
    return m_charger.chargePortion(portion, consoleType, multiplayer, micSupport, recordId);
}

} // namespace velmo
