/*
 * Keeps a list of record ids with deadlines behind one single-shot timer. Opening a window and
 * checking for expired ones both end by re-arming the timer for the earliest deadline left, or
 * stopping it when the list is empty.
 */
#include "DeleteGraceTimers.h"

#include "PlayOperations.h"
#include "core/Clock.h"

namespace velmo {

DeleteGraceTimers::DeleteGraceTimers(const Clock& clock, PlayOperations& ops, QObject* parent)
    : QObject(parent), m_clock(clock), m_ops(ops)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeleteGraceTimers::check);
}

void DeleteGraceTimers::open(qint64 recordId)
{
    m_windows.append({recordId, m_clock.now() + kLength});
    schedule();
}

void DeleteGraceTimers::check()
{
    const DateTime now = m_clock.now();
    QList<qint64> closing;
    for (qsizetype i = 0; i < m_windows.size();) {
        if (m_windows.at(i).deadline <= now) {
            closing << m_windows.at(i).recordId;
            m_windows.removeAt(i);
        } else {
            ++i;
        }
    }
    // The ids were collected first, so a call that led back to open could not disturb the loop
    // over m_windows.
    for (qint64 id : std::as_const(closing))
        m_ops.withdrawDeletePermission(id);
    schedule();
}

void DeleteGraceTimers::schedule()
{
    if (m_windows.isEmpty()) {
        m_timer.stop();
        return;
    }
    DateTime first = m_windows.first().deadline;
    for (const Window& w : std::as_const(m_windows))
        first = std::min(first, w.deadline);
    const qint64 waitMs = std::max<qint64>((first - m_clock.now()).count() / 1000, 0);
    // The division drops part of a millisecond, so one is added: 1500 microseconds left gives 1 +
    // 1 = 2 ms.
    m_timer.start(int(std::min<qint64>(waitMs + 1, qint64(kLength.count()) * 1000 + 1000)));
}

} // namespace velmo
