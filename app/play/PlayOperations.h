#pragma once

#include "OwedPortions.h"
#include "PlayCharger.h"
#include "PlayRequests.h"
#include "Pricing.h"
#include "SalesLedger.h"
#include "core/Result.h"

#include <chrono>
#include <functional>
#include <optional>

namespace velmo {

class AccountProvider;
class Clock;
class EncryptedStore;
class LocalDatabase;
class PlayCloud;
class Preferences;
struct RecordData;

// The operations that change play records: start, add time, pause (with its charge), resume, stop,
// delete and the withdrawal of the delete permission, plus the time left of a running record and
// the charge made when its time is up. The dialogs and tiles call these; none of them touches a
// widget. Each action's writes run in one transaction; the cloud mirror is written after the local
// commit, and only while the console list has been uploaded (or, for paused play, for an online
// customer). Everything runs synchronously on the caller's thread.
//
// A portion that cannot be charged when it falls due (a price that is not a number, nobody signed
// in, a console whose type is unknown) never holds a play up: it is kept as owed (OwedPortions),
// the play goes on or ends as asked, and the owner is told through the notice.
class PlayOperations {
public:
    PlayOperations(LocalDatabase& db, Preferences& prefs, EncryptedStore& encrypted, const Clock& clock,
                   const AccountProvider& account, PlayCloud& cloud);

    // Where the owner is told of portions kept as owed (the message bar); nothing until it is set.
    void setNotice(std::function<void(const QString&)> notice) { m_notice = std::move(notice); }

    // Inserts the record and marks its console busy. Yields the new record's id.
    Result<qint64> startPlay(const StartPlayRequest& request);
    // Extends the play `seen` shows (the record as the dialog opened it), read again: a play that
    // changed meanwhile, or (opened from a tile at `request.openedAt`) whose time ran out, is refused.
    Status addTime(const RecordData& seen, const AddTimeRequest& request);
    // Frees the console, keeps the time left and charges what was not charged yet (a portion that
    // cannot be charged is kept as owed), in one transaction. The record is read again;
    // a play that changed since the confirmation opened at `openedAt`, or whose time ran out, is
    // refused.
    Status pause(const RecordData& seen, std::optional<DateTime> openedAt = std::nullopt);
    // Restarts a paused record on the free console `console`; refused when it is no longer paused.
    Status resume(const RecordData& seen, const QString& console);
    // Finishes a record whose time ran out. The time-up charged it; only a time-up charge that
    // could not be written is made here (what cannot be priced is kept as owed, and the play ends
    // all the same). Refused when the record is no longer running.
    Status stop(const RecordData& seen);

    // The record `seen` names as it is now, when it is still the running play `seen` shows (refused
    // otherwise); with `openedAt` (when the asking dialog opened), also refused once its time ran out.
    Result<RecordData> runningRecord(const RecordData& seen, std::optional<DateTime> openedAt) const;
    // Deletes the running record `seen` shows from the home screen and frees its console. Charges
    // nothing. Read again: refused like a pause when the play changed, or (`openedAt` given) its
    // time ran out, since the confirmation opened.
    Status deleteRecord(const RecordData& seen, std::optional<DateTime> openedAt = std::nullopt);
    // Ends the window in which a tile offers deleting the record; failures are ignored.
    void withdrawDeletePermission(qint64 recordId);

    // Time left of a running record: from now to its `end_time`, taken modulo 24 hours to the second.
    std::chrono::seconds remainingTime(const RecordData& record) const;
    static std::chrono::seconds remainingTime(DateTime endTime, DateTime now);

    // Charges the uncharged portions of the record `seen` names when its countdown reaches zero,
    // in one transaction, and marks them charged, so a second time-up of the same play (after a
    // rebuild or a restart) charges nothing. Yields the amount charged. A portion that cannot be
    // priced or booked ("Invalid double", "User signed out", a console whose type is unknown) is
    // kept as owed in the same transaction and the notice tells of it. Only a failed write fails:
    // it charges nothing and leaves the portions pending for the play's Stop or Add Extra Time, or
    // its next time-up. The caller still shows the time-up alert.
    Result<double> chargeTimeUp(const RecordData& seen);

    // The price and the charge of one portion (a time-of-day duration).
    Result<double> priceOf(DateTime portion, const QString& consoleType, bool multiplayer, bool micSupport) const;
    Result<double> chargePortion(DateTime portion, const QString& consoleType, bool multiplayer, bool micSupport,
                                 qint64 recordId);

    // The instant a running play really ends: the end written by start, resume and additions of
    // bought time carries its real date (an end before the start is an end time past midnight: the
    // next day). An end written by an addition in end-time mode carries an early date and only its
    // time of day: the first time that time of day comes after the start (or last resume).
    static std::optional<DateTime> realEnd(const RecordData& record);
    // The real instant a play ends after `request` adds to it (its stored end counts only by its
    // time of day).
    static DateTime newRealEnd(const RecordData& record, const AddTimeRequest& request, DateTime now);

    OwedPortions& owed() { return m_owed; }

private:
    // What one charge of a play came to: the amount booked, the record's `time_cost` with it, and
    // the portions kept as owed with the last reason.
    struct ChargeOutcome {
        double charged = 0.0;
        double cost = 0.0;
        int owed = 0;
        QString reason;
    };
    // Inside a transaction: books the priced uncharged portions of `record` to the day's entry,
    // keeping those that cannot be charged as owed. The record itself is left to the caller, who
    // writes `cost` with its own change of the record: `record` is read for this operation, so its
    // `time_cost` is the one the portions add to.
    // Each charge is itemised in the books as `kind` (one of chargekind).
    Result<ChargeOutcome> chargeOrOwe(const RecordData& record, QLatin1StringView kind);
    // The same, then writes the record's cost and marks its purchase charged, in one statement.
    Result<ChargeOutcome> chargePending(const RecordData& record, QLatin1StringView kind);
    // After the commit: tells the owner of portions kept as owed.
    void tellOwed(const RecordData& record, const ChargeOutcome& outcome) const;
    Status setConsoleStatus(const QString& console, const QString& status);
    Result<QString> currentAttendant() const;
    bool consoleListUploaded() const;

    LocalDatabase& m_db;
    Preferences& m_prefs;
    EncryptedStore& m_encrypted;
    const Clock& m_clock;
    const AccountProvider& m_account; // the board's owner: a console list uploaded for another owner does not count
    PlayCloud& m_cloud;
    Pricing m_pricing;
    SalesLedger m_ledger;
    PlayCharger m_charger;
    OwedPortions m_owed;
    std::function<void(const QString&)> m_notice;
    // The time-up charge's statements, built once: the connection keeps them compiled.
    QString m_recordByIdSql;
    QString m_markChargedSql;
};

} // namespace velmo
