/*
 * Turns the stream's failures and arrivals into one pair of messages per outage. m_outage is the
 * latch: the first failure sets it, repeats return early, and the next arrival clears it.
 */
#include "CloudOutageNotice.h"

#include "CloudFreshness.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"

namespace velmo {

CloudOutageNotice::CloudOutageNotice(AppContext& ctx, CloudFreshness& freshness, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_freshness(freshness)
{
}

void CloudOutageNotice::failed(const QString& failure)
{
    if (m_outage)
        return;
    m_outage = true;
    const DateTime now = m_ctx.clock().now();
    m_freshness.bookingsBehind(now);
    // The outage is already recorded here, so answered() still announces the return.
    if (failure.contains(QLatin1String("Failed host lookup")))
        return;
    m_ctx.showMessageBar(QStringLiteral("The cloud cannot be reached since %1: bookings and the console board wait "
                                        "until it is back")
                             .arg(formatDate(now, DateFormat::DayMonthYearTime)));
}

void CloudOutageNotice::answered()
{
    // Tested apart from m_outage, so the first arrival without an outage also counts as live;
    // later ones keep the "since" moment.
    if (!m_freshness.bookingsAreLive())
        m_freshness.bookingsCurrent(m_ctx.clock().now());
    if (!m_outage)
        return;
    m_outage = false;
    m_ctx.showMessageBar(
        QStringLiteral("The cloud is reachable again: bookings are live and the console board catches up"));
}

} // namespace velmo
