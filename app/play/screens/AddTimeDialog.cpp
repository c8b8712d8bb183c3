#include "AddTimeDialog.h"

#include "PlayScreens.h"
#include "TimeField.h"
#include "context/AppContext.h"
#include "core/TimeOfDay.h"
#include "prefs/Preferences.h"
#include "widgets/LabelledCheckBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

AddTimeDialog::AddTimeDialog(PlayScreens& services, const RecordData& record, bool fromAlert, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Add Extra Time")), m_services(services), m_record(record),
      m_openedAt(services.ctx().clock().now()), m_fromAlert(fromAlert), m_mode(timeModeFromPreference(services.ctx().prefs().get(pref::setTimePurchased, true))),
      m_credentials(Credentials::read(services.ctx().prefs())),
      m_time(new TimeField(timeofday::oneHour(), m_mode, card())),
      m_bonus(new LabelledCheckBox(QStringLiteral("bonusCheck"), QStringLiteral("Bonus"), card())),
      m_pin(new QLineEdit(card()))
{
    setObjectName(QStringLiteral("addTimeDialog"));
    // Opened from the alert, the play is at zero with the alarm silenced: the dialog must be
    // answered ("Add" or "Cancel"), or the play would run on unnoticed with nothing to end it.
    setDismissible(!fromAlert);
    // Opened from the alert, it is part of answering a time-up and outlives a rebuild of the screens.
    setProperty("outlivesRestart", fromAlert);

    m_pin->setObjectName(QStringLiteral("adminPinField"));
    m_pin->setEchoMode(QLineEdit::Password);
    const bool pinStored = m_credentials.hasAdminPin();
    const QString hint = pinStored ? QStringLiteral("Enter Admin Password") : QStringLiteral("Admin Password Not Set");
    m_pin->setPlaceholderText(hint);
    m_pin->setAccessibleName(hint);
    m_pin->setEnabled(pinStored);

    body()->addWidget(m_time);
    body()->addWidget(m_bonus);
    body()->addWidget(m_pin);

    QPushButton* cancelButton = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    QPushButton* addButtonWidget = addButton(QStringLiteral("addButton"), QStringLiteral("Add"), true);
    connect(cancelButton, &QPushButton::clicked, this, &AddTimeDialog::cancel);
    connect(addButtonWidget, &QPushButton::clicked, this, &AddTimeDialog::add);
    connect(m_pin, &QLineEdit::returnPressed, this, &AddTimeDialog::enterInPin);
    connect(m_bonus, &LabelledCheckBox::toggled, this, &AddTimeDialog::redraw);
    redraw();
}

void AddTimeDialog::redraw()
{
    m_pin->setVisible(m_bonus->isChecked());
}

bool AddTimeDialog::pinAccepted(const QString& typed) const
{
    return m_credentials.acceptsAdmin(typed);
}

AddTimeRequest AddTimeDialog::request(bool announce) const
{
    AddTimeRequest r;
    r.fromAlert = m_fromAlert;
    r.picked = m_time->value();
    r.mode = m_mode;
    r.bonus = m_bonus->isChecked();
    r.announce = announce;
    if (!m_fromAlert)
        r.openedAt = m_openedAt;
    return r;
}

bool AddTimeDialog::answered(const TimeUpConversations::Outcome& outcome)
{
    switch (outcome.answer) {
    case TimeUpConversations::Answer::Done:
        return true;
    case TimeUpConversations::Answer::Failed:
        m_services.ctx().showErrorToast(this, outcome.message);
        return false;
    case TimeUpConversations::Answer::Stale:
        break;
    }
    finish(QDialog::Rejected);
    m_services.ctx().showErrorToast(nullptr, outcome.message);
    return false;
}

bool AddTimeDialog::write(const AddTimeRequest& request)
{
    // From the alert the addition answers the play's time-up conversation.
    if (m_fromAlert)
        return answered(m_services.conversations().addTime(m_record, request));
    const Status added = m_services.ops().addTime(m_record, request);
    if (!added)
        m_services.ctx().showErrorToast(this, added.error());
    return added.ok();
}

void AddTimeDialog::add()
{
    if (m_bonus->isChecked() && !pinAccepted(m_pin->text())) {
        m_services.ctx().showErrorToast(this, QStringLiteral("Invalid Admin Password"));
        return;
    }
    if (!write(request(true)))
        return;
    finish(QDialog::Accepted);
    m_services.ctx().restartApp();
}

void AddTimeDialog::enterInPin()
{
    if (!pinAccepted(m_pin->text())) {
        m_services.ctx().showErrorToast(this, QStringLiteral("Invalid Admin Password"));
        return;
    }
    // Enter adds without rebuilding the view and without telling the cloud.
    if (!write(request(false)))
        return;
    finish(QDialog::Accepted);
}

void AddTimeDialog::cancel()
{
    // From the alert, not adding time is how a timed-out play ends. Stop also frees the console in
    // the cloud once the console list is uploaded.
    // A play given more time since the alert opened (through another alert of it) is not stopped.
    if (m_fromAlert && !answered(m_services.conversations().stop(m_record)))
        return;
    finish(QDialog::Rejected);
    m_services.ctx().restartApp();
}

} // namespace velmo
