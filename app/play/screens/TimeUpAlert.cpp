#include "TimeUpAlert.h"

#include "AddTimeDialog.h"
#include "PlayScreens.h"
#include "context/AppContext.h"
#include "media/AlarmPlayer.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

TimeUpAlert::TimeUpAlert(PlayScreens& services, const RecordData& record, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Time UP"), false), m_services(services), m_record(record)
{
    setObjectName(QStringLiteral("timeUpAlert"));
    setAttribute(Qt::WA_DeleteOnClose);
    // It must be answered: a rebuild of the screens leaves it open.
    setProperty("outlivesRestart", true);
    auto* text = new QLabel(message(record), card());
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("timeUpText"));
    text->setTextFormat(Qt::PlainText); // names come from customers: shown as written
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
    // The home screen follows the record table, so the tile goes by itself once this is written.
    // A failed write keeps the alert (and the alarm) until the play is really stopped. A play that is
    // no longer the one this alert showed (given more time, or ended, elsewhere) is left as it is:
    // the alert closes and says why.
    const TimeUpConversations::Outcome stopped = m_services.conversations().stop(m_record);
    if (stopped.answer == TimeUpConversations::Answer::Failed) {
        m_services.ctx().showErrorToast(this, stopped.message);
        return;
    }
    m_services.alarm().stop();
    finish(QDialog::Accepted);
    if (stopped.answer == TimeUpConversations::Answer::Stale)
        m_services.ctx().showErrorToast(nullptr, stopped.message);
}

} // namespace velmo
