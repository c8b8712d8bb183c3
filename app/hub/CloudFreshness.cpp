/*
 * Keeps when the console board and the bookings were last current, and words that for the owner.
 * The state is stored before changed() goes out, so a slot that calls describe() at once reads the
 * new values.
 */
#include "CloudFreshness.h"

#include "core/DateFormats.h"

namespace velmo {

namespace {

QString moment(const std::optional<DateTime>& at)
{
    return at ? formatDate(*at, DateFormat::DayMonthYearTime) : QStringLiteral("never");
}

} // namespace

void CloudFreshness::boardCurrent(DateTime at)
{
    m_boardAt = at;
    m_boardBehind = false;
    emit changed();
}

void CloudFreshness::boardBehind()
{
    // Repeated failures emit nothing more, and m_boardAt keeps the moment of the last match.
    if (m_boardBehind)
        return;
    m_boardBehind = true;
    emit changed();
}

void CloudFreshness::bookingsCurrent(DateTime at)
{
    m_bookingsAt = at;
    m_bookingsLive = true;
    emit changed();
}

void CloudFreshness::bookingsBehind(DateTime at)
{
    // Never live, or already behind: the last moment it was up to date stays.
    if (!m_bookingsLive)
        return;
    m_bookingsAt = at;
    m_bookingsLive = false;
    emit changed();
}

QString CloudFreshness::describe() const
{
    const QString board = m_boardBehind
        ? QStringLiteral("Console board last up to date: %1 (catching up)").arg(moment(m_boardAt))
        : QStringLiteral("Console board up to date: %1").arg(moment(m_boardAt));
    // m_bookingsAt has two readings: the start of the live stream while m_bookingsLive is set, the
    // moment it broke afterwards. Before any report both lines end in "never".
    const QString bookings = m_bookingsLive
        ? QStringLiteral("Bookings up to date: followed live since %1").arg(moment(m_bookingsAt))
        : QStringLiteral("Bookings last up to date: %1").arg(moment(m_bookingsAt));
    return board + QLatin1Char('\n') + bookings;
}

} // namespace velmo
