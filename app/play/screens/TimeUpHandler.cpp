#include "TimeUpHandler.h"

#include "PlayScreens.h"
#include "TimeUpAlert.h"
#include "context/AppContext.h"
#include "media/AlarmPlayer.h"

#include <QWidget>

namespace velmo {

TimeUpHandler::TimeUpHandler(PlayScreens& services, QObject* parent) : QObject(parent), m_services(services) { }

QWidget* TimeUpHandler::host(QWidget* anchor) const
{
    if (QWidget* root = m_services.ctx().interfaceRoot())
        return root->window();
    return anchor ? anchor->window() : nullptr;
}

void TimeUpHandler::handle(const RecordData& record, QWidget* anchor)
{
    m_services.alarm().ring();
    // A failed charge (console gone, a price that is not a number, nobody signed in) still opens
    // the alert: the alarm is ringing and only the alert can stop it and the play.
    const Result<double> charged = m_services.ops().chargeTimeUp(record);
    auto* alert = new TimeUpAlert(m_services, record, host(anchor));
    m_alerts.removeAll(nullptr);
    m_alerts.append(alert);
    alert->present();
    emit alertOpened(alert, charged ? QString() : charged.error());
}

QList<TimeUpAlert*> TimeUpHandler::openAlerts() const
{
    QList<TimeUpAlert*> open;
    for (const QPointer<TimeUpAlert>& a : m_alerts)
        if (a && a->isVisible())
            open << a.data();
    return open;
}

} // namespace velmo
