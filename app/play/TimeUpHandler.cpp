#include "TimeUpHandler.h"

#include "AddTimeDialog.h"
#include "AlarmPlayer.h"
#include "PlayServices.h"
#include "shell/AppRoot.h"
#include "startup/AppContext.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

TimeUpAlert::TimeUpAlert(PlayServices& services, const RecordData& record, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Time UP"), false), m_services(services), m_record(record)
{
    setObjectName(QStringLiteral("timeUpAlert"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QLabel(message(record), card());
    text->setObjectName(QStringLiteral("timeUpText"));
    text->setAccessibleName(text->text());
    text->setWordWrap(true);
    body()->addWidget(text);
    QPushButton* add = addButton(QStringLiteral("addExtraTimeButton"), QStringLiteral("Add Extra Time"), true);
    QPushButton* stop = addButton(QStringLiteral("stopButton"), QStringLiteral("Stop"), true);
    add->setEnabled(!record.bonus);
    connect(add, &QPushButton::clicked, this, &TimeUpAlert::addExtraTime);
    connect(stop, &QPushButton::clicked, this, &TimeUpAlert::stopPlay);
}

QString TimeUpAlert::message(const RecordData& record)
{
    return record.user + QStringLiteral(" on ") + record.console + QStringLiteral(", time is up");
}

void TimeUpAlert::addExtraTime()
{
    m_services.alarm().stop();
    finish(QDialog::Accepted);
    auto* dialog = new AddTimeDialog(m_services, m_record, true, parentWidget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

void TimeUpAlert::stopPlay()
{
    m_services.alarm().stop();
    finish(QDialog::Accepted);
    // The home screen follows the record table, so the tile goes by itself once this is written.
    (void)m_services.ops().stop(m_record);
}

TimeUpHandler::TimeUpHandler(PlayServices& services, QObject* parent) : QObject(parent), m_services(services) { }

QWidget* TimeUpHandler::host(QWidget* anchor) const
{
    if (AppRoot* root = m_services.ctx().root())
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
