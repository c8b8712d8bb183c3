/*
 * Tracks which plays have an unanswered time-up, by record id, and guards the writes that answer
 * them. begin() enters an id once; stop() and addTime() first compare the play with its current
 * row, then write through PlayOperations and let finish() decide whether the id leaves the set.
 */
#include "TimeUpConversations.h"

#include "PlayOperations.h"
#include "db/LocalDatabase.h"

namespace velmo {

TimeUpConversations::TimeUpConversations(LocalDatabase& db, PlayOperations& ops) : m_db(db), m_ops(ops) { }

bool TimeUpConversations::begin(const RecordData& record)
{
    if (m_open.contains(record.id))
        return false;
    // A tile or watch may hold a record a moment older than the table: a play stopped, paused,
    // deleted or extended meanwhile has no time-up now.
    if (staleness(record))
        return false;
    m_open.insert(record.id);
    return true;
}

std::optional<TimeUpConversations::Outcome> TimeUpConversations::staleness(const RecordData& seen) const
{
    const auto current = m_db.getSingle<RecordData>(Query::filter(QStringLiteral("id = ?"), {seen.id}));
    // An unreadable row looks the same as an unchanged one to the callers, so begin() opens and
    // the answers go on to their write.
    if (!current)
        return std::nullopt;
    // Tested before the end time, so a play that was both extended and stopped is reported as no
    // longer playing.
    if (current->timePaused || current->timeUp || current->deleted)
        return Outcome {Answer::Stale, QStringLiteral("%1 on %2 is no longer playing.").arg(seen.user, seen.console)};
    if (current->endTime != seen.endTime)
        return Outcome {Answer::Stale,
            QStringLiteral("%1 on %2 was given more time since its time ran out: it plays on.")
                .arg(seen.user, seen.console)};
    return std::nullopt;
}

TimeUpConversations::Outcome TimeUpConversations::finish(const RecordData& seen, const Status& written)
{
    // The id stays in the set, so begin() keeps refusing this play while the attendant can answer
    // again.
    if (!written)
        return {Answer::Failed, written.error()};
    m_open.remove(seen.id);
    return {};
}

TimeUpConversations::Outcome TimeUpConversations::stop(const RecordData& seen)
{
    // A stale answer releases the id without writing, which lets begin() accept the play again
    // when its new end comes.
    if (std::optional<Outcome> stale = staleness(seen)) {
        m_open.remove(seen.id);
        return *stale;
    }
    return finish(seen, m_ops.stop(seen));
}

TimeUpConversations::Outcome TimeUpConversations::addTime(const RecordData& seen, const AddTimeRequest& request)
{
    if (std::optional<Outcome> stale = staleness(seen)) {
        m_open.remove(seen.id);
        return *stale;
    }
    return finish(seen, m_ops.addTime(seen, request));
}

} // namespace velmo
