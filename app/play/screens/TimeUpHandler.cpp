#include "TimeUpHandler.h"

#include "PlayScreens.h"
#include "TimeUpAlert.h"
#include "context/AppContext.h"
#include "media/AlarmPlayer.h"

#include <QWidget>

namespace velmo {

TimeUpHandler::TimeUpHandler(PlayScreens& services, QObject* parent) : QObject(parent), m_services(services)
{
    // A sound that cannot ring must not go unnoticed: the alert is open, but silent.
    connect(&services.alarm(), &AlarmPlayer::ringFailed, this, [this](const QString& reason) {
        m_services.ctx().showErrorToast(nullptr, QStringLiteral("The alarm cannot ring: ") + reason);
    });
}

QWidget* TimeUpHandler::host(QWidget* anchor) const
{
    if (QWidget* root = m_services.ctx().interfaceRoot())
        return root->window();
    return anchor ? anchor->window() : nullptr;
}

void TimeUpHandler::handle(const RecordData& record, QWidget* anchor)
{
    // A play answers one conversation: a tile built again while its alert or the dialog opened from
    // it is open (after a rebuild of the screens) ends its countdown at once, and must neither ring
    // nor charge a second time; nor does a play that was stopped or extended meanwhile.
    if (!m_services.conversations().begin(record))
        return;
    m_services.alarm().ring();
    // A failed charge (console gone, a price that is not a number, nobody signed in) still opens
    // the alert: the alarm is ringing and only the alert can stop it and the play.
    const Result<double> charged = m_services.ops().chargeTimeUp(record);
    auto* alert = new TimeUpAlert(m_services, record, host(anchor));
    m_alerts.removeAll(nullptr);
    m_alerts.append(alert);
    alert->present();
    if (!charged) {
        // Nothing was charged; Stop or Add Extra Time charges it once the cause is mended.
        const QString text = QStringLiteral("%1 on %2 was not charged: %3").arg(record.user, record.console, charged.error());
        m_services.ctx().showErrorToast(alert, text);
        m_services.ctx().showMessageBar(text);
    }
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

bool TimeUpHandler::hasOpenConversation(qint64 recordId) const
{
    return m_services.conversations().isOpen(recordId);
}

bool TimeUpHandler::hasOpenAlert(qint64 recordId) const
{
    for (TimeUpAlert* open : openAlerts())
        if (open->record().id == recordId)
            return true;
    return false;
}

} // namespace velmo
