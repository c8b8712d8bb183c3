#pragma once

#include "PlayRequests.h"
#include "core/Result.h"
#include "db/Records.h"

#include <QSet>

#include <optional>

namespace velmo {

class LocalDatabase;
class PlayOperations;

// The time-up conversations open at the desk: one per play whose countdown reached zero, from its
// alert opening until the attendant has answered it (Stop, or Add or Cancel in the Add Extra Time
// dialog the alert opened). It outlives every rebuild of the screens, so a play whose alert or
// dialog is open is neither rung nor charged again, and it answers only for the play as its alert
// saw it: a play given more time since then is not stopped by a stale answer.
class TimeUpConversations {
public:
    // How an answer went.
    enum class Answer {
        Done, // written; the conversation is over
        Stale, // the play is no longer what the alert showed: nothing written, the conversation is over
        Failed, // nothing written (the database refused, a charge failed): the conversation stays open
    };
    struct Outcome {
        Answer answer = Answer::Done;
        QString message; // what to tell the attendant; empty when done
    };

    TimeUpConversations(LocalDatabase& db, PlayOperations& ops);

    // Whether `record`'s time-up is to be handled now: true when it is still the running play the
    // caller saw and no conversation is open for it; the conversation is then open. A record that
    // cannot be read counts as due: the alarm must not stay silent for a busy database.
    bool begin(const RecordData& record);
    bool isOpen(qint64 recordId) const { return m_open.contains(recordId); }

    // Stop from the alert, or Cancel in the Add Extra Time dialog it opened: ends the play `seen`
    // (the record as the alert opened with it), unless it is no longer that play.
    Outcome stop(const RecordData& seen);
    // Add in the Add Extra Time dialog the alert opened.
    Outcome addTime(const RecordData& seen, const AddTimeRequest& request);

private:
    // Stale when the play is no longer running with the end `seen` had; empty otherwise (also when
    // it cannot be read: the write then tells).
    std::optional<Outcome> staleness(const RecordData& seen) const;
    Outcome finish(const RecordData& seen, const Status& written);

    LocalDatabase& m_db;
    PlayOperations& m_ops;
    QSet<qint64> m_open;
};

} // namespace velmo
