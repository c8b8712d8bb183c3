#pragma once

#include "core/Result.h"
#include "db/Records.h"

#include <QHash>
#include <QObject>

namespace velmo {

class Countdown;
class CountdownTicker;
class PlayScreens;

// Counts down the running plays while no home screen does: on the sign-in and verification pages,
// where nobody may reach the desk but the consoles still play. A play whose end comes (or came while
// the program was closed) goes to the time-up handling, which rings, charges and opens the alert
// over that page. No widgets: it belongs to the page it watches for and ends with it.
class TimeUpWatch final : public QObject {
    Q_OBJECT
public:
    TimeUpWatch(PlayScreens& services, QObject* parent);
    ~TimeUpWatch() override;

    CountdownTicker& ticker() const { return *m_ticker; }
    // The plays being counted down (their ends not come yet, or their time-ups being answered).
    int watchedCount() const { return int(m_countdowns.size()); }

private:
    void follow(const Result<QList<RecordData>>& rows);
    Countdown* countdownFor(const RecordData& record);

    PlayScreens& m_services;
    CountdownTicker* m_ticker;
    QHash<qint64, RecordData> m_records;
    QHash<qint64, Countdown*> m_countdowns;
};

} // namespace velmo
