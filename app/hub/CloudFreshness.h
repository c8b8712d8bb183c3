#pragma once

#include "core/DateTime.h"

#include <QObject>
#include <QString>

#include <optional>

namespace velmo {

// How current the desk's picture of the cloud is, and the cloud's of the desk: when the console
// board last matched the desk, and whether the hub's bookings are followed live or since when they
// are not. The hub's catch-up and the listener's outage notice keep it; the owner's area shows it.
class CloudFreshness final : public QObject {
    Q_OBJECT
public:
    // The board matches the desk as of `at`.
    void boardCurrent(DateTime at);
    // The board misses something the desk did (a write failed, a catch-up is owed).
    void boardBehind();
    // The hub's bookings arrive live again, as of `at`.
    void bookingsCurrent(DateTime at);
    // The bookings stream broke at `at`; what was received before then is what the desk has.
    void bookingsBehind(DateTime at);

    std::optional<DateTime> boardUpToDate() const { return m_boardAt; }
    bool boardIsBehind() const { return m_boardBehind; }
    std::optional<DateTime> bookingsUpToDate() const { return m_bookingsAt; }
    bool bookingsAreLive() const { return m_bookingsLive; }

    // One line for the owner: when the board and the bookings were last up to date.
    QString describe() const;

signals:
    void changed();

private:
    std::optional<DateTime> m_boardAt;
    bool m_boardBehind = false;
    std::optional<DateTime> m_bookingsAt;
    bool m_bookingsLive = false;
};

} // namespace velmo
