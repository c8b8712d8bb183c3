#include "PlayOperations.h"

#include "AddTimeRules.h"
#include "PlayCloud.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/TimeOfDay.h"
#include "db/LocalDatabase.h"
#include "db/Records.h"
#include "prefs/EncryptedStore.h"
#include "prefs/Preferences.h"

namespace velmo {
namespace {

const QString kBusy = QStringLiteral("Busy");
const QString kFree = QStringLiteral("Free");
const QString kGuest = QStringLiteral("Guest");

Query byId(qint64 id) { return Query::filter(QStringLiteral("id = ?"), {id}); }

} // namespace

PlayOperations::PlayOperations(LocalDatabase& db, Preferences& prefs, EncryptedStore& encrypted, const Clock& clock,
                               const AccountProvider& account, PlayCloud& cloud)
    : m_db(db),
      m_prefs(prefs),
      m_encrypted(encrypted),
      m_clock(clock),
      m_cloud(cloud),
      m_pricing(db, account),
      m_ledger(db),
      m_charger(db, m_pricing, m_ledger, clock)
{
}

Status PlayOperations::setConsoleStatus(const QString& console, const QString& status)
{
    ConsoleCompanion change;
    change.status = status;
    return Status::of(m_db.update(change, QStringLiteral("name = ?"), {console}));
}

QString PlayOperations::currentAttendant() const
{
    return m_encrypted.getText(QString(pref::timer.name)).valueOr(QString());
}

bool PlayOperations::consoleListUploaded() const { return m_prefs.get(pref::uploadedConsole, false); }

Result<qint64> PlayOperations::startPlay(const StartPlayRequest& request)
{
    const DateTime now = m_clock.now();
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
    record.timer = currentAttendant();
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
        return setConsoleStatus(request.console, kBusy);
    });
    if (!done)
        return Result<qint64>::failure(done.error());
    if (consoleListUploaded())
        m_cloud.setBusy(request.console, request.customer, end);
    return id;
}

Status PlayOperations::addTime(const RecordData& record, const AddTimeRequest& request)
{
    const DateTime now = m_clock.now();
    const Result<RecordCompanion> change = addTimeChange(record, request, now);
    if (!change)
        return Status::of(change);
    if (auto updated = m_db.update(*change, QStringLiteral("id = ?"), {record.id}); !updated)
        return Status::of(updated);
    if (request.announce && consoleListUploaded()) {
        const DateTime end =
            request.mode == TimeMode::Purchased ? now + timeofday::hoursMinutes(request.picked) : request.picked;
        m_cloud.setBusy(record.console, record.user, end);
    }
    return {};
}

Status PlayOperations::pause(const RecordData& record)
{
    const DateTime now = m_clock.now();
    const DateTime left = timeofday::minusTimeOfDay(record.endTime, now);
    Status charge;
    const Status done = m_db.transaction([&]() -> Status {
        if (Status s = setConsoleStatus(record.console, kFree); !s)
            return s;
        RecordCompanion change;
        change.timeRemaining = left;
        change.endTime = now;
        change.timePurchasedList = QString();
        change.timePaused = true;
        change.moneyAdded = true;
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {record.id}); !updated)
            return Status::of(updated);
        // A failed charge stops here but keeps the pause (and any portion charged before it).
        const Result<QString> type = m_charger.consoleTypeOf(record.console);
        charge = type ? Status::of(m_charger.chargeUncharged(record, *type)) : Status::of(type);
        return {};
    });
    if (!done)
        return done;
    if (consoleListUploaded())
        m_cloud.setFree(record.console);
    if (!record.uid.isEmpty())
        m_cloud.setPaused(record.uid, record.console, left, now);
    return charge;
}

Status PlayOperations::resume(const RecordData& record, const QString& console)
{
    const DateTime now = m_clock.now();
    const DateTime end = now + timeofday::hms(record.timeRemaining);
    RecordCompanion change;
    change.console = console;
    change.startTime = now;
    change.endTime = end;
    change.canDeleteRecord = false;
    change.timer = currentAttendant();
    change.timePaused = false;
    // The record's cost counts the day it was started on; resumed on another day it starts afresh.
    if (formatDate(record.startTime, DateFormat::YearMonthDayShort) != formatDate(now, DateFormat::YearMonthDayShort))
        change.timeCost = 0.0;
    const Status done = m_db.transaction([&]() -> Status {
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {record.id}); !updated)
            return Status::of(updated);
        return setConsoleStatus(console, kBusy);
    });
    if (!done)
        return done;
    if (consoleListUploaded())
        m_cloud.setBusy(console, record.user, end);
    if (!record.uid.isEmpty())
        m_cloud.setResumed(record.uid);
    return {};
}

Status PlayOperations::stop(const RecordData& record)
{
    const Status done = m_db.transaction([&]() -> Status {
        if (Status s = setConsoleStatus(record.console, kFree); !s)
            return s;
        RecordCompanion change;
        change.timeRemaining = timeofday::zero();
        change.timeUp = true;
        change.moneyAdded = true;
        return Status::of(m_db.update(change, QStringLiteral("id = ?"), {record.id}));
    });
    if (!done)
        return done;
    if (consoleListUploaded())
        m_cloud.setFree(record.console);
    return {};
}

Status PlayOperations::deleteRecord(qint64 recordId, const QString& console)
{
    const DateTime now = m_clock.now();
    const Status done = m_db.transaction([&]() -> Status {
        RecordCompanion change;
        change.endTime = now;
        change.deleted = true;
        if (auto updated = m_db.update(change, QStringLiteral("id = ?"), {recordId}); !updated)
            return Status::of(updated);
        return setConsoleStatus(console, kFree);
    });
    if (!done)
        return done;
    if (consoleListUploaded())
        m_cloud.setFree(console);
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

Result<double> PlayOperations::chargeTimeUp(const RecordData& record)
{
    Result<double> charged = 0.0;
    const Status done = m_db.transaction([&]() -> Status {
        const Result<QString> type = m_charger.consoleTypeOf(record.console);
        charged = type ? m_charger.chargeUncharged(record, *type) : Result<double>::failure(type.error());
        return {}; // commit the portions charged before a failure
    });
    if (!done)
        return Result<double>::failure(done.error());
    return charged;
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
