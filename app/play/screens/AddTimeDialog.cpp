#include "AddTimeDialog.h"

#include "PlayScreens.h"
#include "TimeField.h"
#include "context/AppContext.h"
#include "core/TimeOfDay.h"
#include "play/SaleQuote.h"
#include "prefs/Preferences.h"
#include "widgets/LabelledCheckBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {

AddTimeDialog::AddTimeDialog(PlayScreens& services, const RecordData& record, bool fromAlert, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Add Extra Time")), m_services(services), m_record(record),
      m_openedAt(services.ctx().clock().now()), m_fromAlert(fromAlert), m_mode(timeModeFromPreference(services.ctx().prefs().get(pref::setTimePurchased, true))),
      m_credentials(Credentials::read(services.ctx().prefs())),
      m_time(new TimeField(timeofday::oneHour(), m_mode, card())),
      m_sold(new QLabel(card())),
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
    // What the pick adds, kept current as the attendant picks and as the clock moves on.
    m_sold->setObjectName(QStringLiteral("soldDurationLabel"));
    body()->addWidget(m_sold);
    connect(m_time, &TimeField::picked, this, &AddTimeDialog::showSold);
    auto* soldTicker = new QTimer(this);
    connect(soldTicker, &QTimer::timeout, this, &AddTimeDialog::showSold);
    soldTicker->start(1000);
    showSold();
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

void AddTimeDialog::showSold()
{
    const QString text = SaleQuote::of(m_mode, m_time->value(), m_services.ctx().clock().now()).text();
    if (m_sold->text() != text) {
        m_sold->setText(text);
        m_sold->setAccessibleName(text);
    }
}

void AddTimeDialog::confirmLongSale(const AddTimeRequest& request, std::function<void()> proceed)
{
    const SaleQuote quote = SaleQuote::of(request.mode, request.picked, m_services.ctx().clock().now());
    if (!quote.isLong()) {
        proceed();
        return;
    }
    // Bonus time is free; bought time is priced as its charge will be.
    const Result<double> price = request.bonus
        ? Result<double>(0.0)
        : quote.price(m_services.ctx().db(), m_services.ops(), m_record.console, m_record.multiplayer,
                      m_record.micSupport);
    m_services.ctx().dialogs().confirm(this, QStringLiteral("Long Sale"), quote.longSaleQuestion(price),
                                       QStringLiteral("Yes, Sell"), [proceed = std::move(proceed)](bool yes) {
        if (yes)
            proceed();
    });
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
    confirmLongSale(request(true), [this, r = request(true)] {
        if (!write(r))
            return;
        finish(QDialog::Accepted);
        m_services.ctx().restartApp();
    });
}

void AddTimeDialog::enterInPin()
{
    if (!pinAccepted(m_pin->text())) {
        m_services.ctx().showErrorToast(this, QStringLiteral("Invalid Admin Password"));
        return;
    }
    // Enter adds without rebuilding the view and without telling the cloud.
    confirmLongSale(request(false), [this, r = request(false)] {
        if (!write(r))
            return;
        finish(QDialog::Accepted);
    });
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
