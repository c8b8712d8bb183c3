#include "TimeUpWatch.h"

#include "PlayScreens.h"
#include "TimeUpHandler.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "play/Countdown.h"
#include "play/CountdownTicker.h"
#include "play/PlayOperations.h"

namespace velmo {

TimeUpWatch::TimeUpWatch(PlayScreens& services, QObject* parent)
    : QObject(parent), m_services(services), m_ticker(new CountdownTicker(services.ctx().clock(), this))
{
    setObjectName(QStringLiteral("timeUpWatch"));
    services.ctx().db().watch<RecordData>(
        Query::filter(QStringLiteral("time_paused = 0 AND time_up = 0 AND deleted = 0")), this,
        [this](const Result<QList<RecordData>>& rows) { follow(rows); });
}

TimeUpWatch::~TimeUpWatch()
{
    // The countdowns go before their ticker.
    qDeleteAll(m_countdowns);
    m_countdowns.clear();
}

Countdown* TimeUpWatch::countdownFor(const RecordData& record)
{
    auto* countdown = new Countdown(*m_ticker, this);
    const qint64 id = record.id;
    connect(countdown, &Countdown::ended, this, [this, id] {
        if (m_records.contains(id))
            m_services.timeUp().handle(m_records.value(id), nullptr);
    });
    return countdown;
}

void TimeUpWatch::follow(const Result<QList<RecordData>>& rows)
{
    // A failed read keeps the countdowns as they are until a read succeeds again.
    if (!rows)
        return;
    const DateTime now = m_services.ctx().clock().now();
    QHash<qint64, RecordData> records;
    QList<std::pair<Countdown*, DateTime>> starts;
    for (const RecordData& record : rows.value()) {
        records.insert(record.id, record);
        Countdown* countdown = m_countdowns.take(record.id);
        const bool extended = countdown && m_records.value(record.id).endTime != record.endTime;
        if (countdown && !extended) {
            m_countdowns.insert(record.id, countdown);
            continue;
        }
        delete countdown;
        // As a tile counts: a play whose end passed while nothing counted it, or whose time-up is
        // being answered, is at zero.
        const std::optional<DateTime> realEnd = PlayOperations::realEnd(record);
        const DateTime end = m_services.timeUp().hasOpenConversation(record.id) || (realEnd && *realEnd <= now)
            ? now
            : now + PlayOperations::remainingTime(record.endTime, now);
        countdown = countdownFor(record);
        m_countdowns.insert(record.id, countdown);
        starts.append({countdown, end});
    }
    // Plays that stopped running are no longer counted.
    for (auto it = m_countdowns.begin(); it != m_countdowns.end();) {
        if (records.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_countdowns.erase(it);
    }
    m_records = records;
    for (const auto& [countdown, end] : starts)
        countdown->start(end);
}

} // namespace velmo
