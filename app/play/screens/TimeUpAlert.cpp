#include "TimeUpAlert.h"

#include "AddTimeDialog.h"
#include "PlayScreens.h"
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

} // namespace velmo
