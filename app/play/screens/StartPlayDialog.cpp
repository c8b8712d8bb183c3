#include "StartPlayDialog.h"

#include "CustomerPickers.h"
#include "PlayScreens.h"
#include "TimeField.h"
#include "catalogue/ConsolePicker.h"
#include "context/AppContext.h"
#include "core/TimeOfDay.h"
#include "hub/Bookings.h"
#include "play/SaleQuote.h"
#include "play/StartPlayRules.h"
#include "prefs/Preferences.h"
#include "theme/Icons.h"
#include "widgets/LabelledCheckBox.h"
#include "widgets/SelectionHolder.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

StartPlayDialog::StartPlayDialog(PlayScreens& services, QWidget* parent)
    : BarrierDialog(parent, QString()), m_services(services),
      m_mode(timeModeFromPreference(services.ctx().prefs().get(pref::setTimePurchased, true))),
      m_local(services.ctx().prefs().get(pref::localUser, true)), m_console(new SelectionHolder(this)),
      m_customer(new SelectionHolder(this)), m_uid(new SelectionHolder(this)), m_photo(new SelectionHolder(this)),
      m_time(new TimeField(
          m_mode == TimeMode::Purchased ? timeofday::oneHour() : services.ctx().clock().now(), m_mode, card())),
      m_sold(new QLabel(card())),
      m_multiplayer(new LabelledCheckBox(QStringLiteral("multiplayerCheck"), QStringLiteral("Multiplayer"), card())),
      m_microphone(new LabelledCheckBox(QStringLiteral("microphoneCheck"), QStringLiteral("Microphone"), card())),
      m_customerRow(new QWidget(card())), m_customerLayout(new QHBoxLayout(m_customerRow)),
      m_kind(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("startPlayDialog"));
    setWindowTitle(QStringLiteral("Add Time"));

    auto* heading = new QLabel(QStringLiteral("Add Time"), card());
    heading->setObjectName(QStringLiteral("startPlayTitle"));
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    auto* changeMode = new QPushButton(QStringLiteral("Change Timer Mode"), card());
    changeMode->setObjectName(QStringLiteral("changeTimerModeButton"));
    changeMode->setFlat(true);
    changeMode->setAutoDefault(false);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(heading, 1);
    titleRow->addWidget(changeMode);
    body()->addLayout(titleRow);
    body()->addWidget(m_time);
    // What the pick sells, kept current as the attendant picks and as the clock moves on (in
    // end-time mode the same end sells less each minute, and nearly a day once its minute passed).
    m_sold->setObjectName(QStringLiteral("soldDurationLabel"));
    body()->addWidget(m_sold);
    connect(m_time, &TimeField::picked, this, &StartPlayDialog::showSold);
    auto* soldTicker = new QTimer(this);
    connect(soldTicker, &QTimer::timeout, this, &StartPlayDialog::showSold);
    soldTicker->start(1000);
    showSold();

    auto* extras = new QHBoxLayout;
    extras->addWidget(m_multiplayer);
    extras->addWidget(m_microphone);
    extras->addStretch(1);
    body()->addLayout(extras);

    // The customer row: which kind of customer, the picker of that kind, then the console.
    m_customerRow->setObjectName(QStringLiteral("customerRow"));
    m_customerLayout->setContentsMargins(0, 0, 0, 0);
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* localButton = new QToolButton(m_customerRow);
    localButton->setObjectName(QStringLiteral("localUserToggle"));
    localButton->setAccessibleName(QStringLiteral("Local User"));
    localButton->setToolTip(QStringLiteral("Local User"));
    localButton->setIcon(icons::icon(u"play-local", ink, 20));
    auto* onlineButton = new QToolButton(m_customerRow);
    onlineButton->setObjectName(QStringLiteral("onlineUserToggle"));
    onlineButton->setAccessibleName(QStringLiteral("Online User"));
    onlineButton->setToolTip(QStringLiteral("Online User"));
    onlineButton->setIcon(icons::icon(u"play-online", ink, 20));
    for (QToolButton* b : {localButton, onlineButton})
        b->setCheckable(true);
    m_kind->setExclusive(true);
    m_kind->addButton(localButton, 0);
    m_kind->addButton(onlineButton, 1);
    (m_local ? localButton : onlineButton)->setChecked(true);
    m_customerLayout->addWidget(localButton);
    m_customerLayout->addWidget(onlineButton);
    auto* on = new QLabel(QStringLiteral("On"), m_customerRow);
    on->setObjectName(QStringLiteral("onLabel"));
    m_customerLayout->addStretch(1);
    m_customerLayout->addWidget(on);
    body()->addWidget(m_customerRow);
    rebuildCustomerPicker();

    body()->addWidget(new ConsolePicker(services.ctx().db(), *m_console, QStringLiteral("Free"), std::nullopt, card()));
    // Who booked the picked console in the companion app, so that it is not given to someone else
    // unawares; it follows the pick and the booking list.
    auto* bookingNoteLabel = new QLabel(card());
    bookingNoteLabel->setObjectName(QStringLiteral("bookingNote"));
    bookingNoteLabel->setTextFormat(Qt::PlainText);
    bookingNoteLabel->setWordWrap(true);
    const auto showBookingNote = [this, bookingNoteLabel] {
        const QString note = bookingNote(m_services.ctx().bookings(), m_console->text());
        bookingNoteLabel->setText(note);
        bookingNoteLabel->setAccessibleName(note);
        bookingNoteLabel->setVisible(!note.isEmpty());
    };
    connect(m_console, &SelectionHolder::changed, bookingNoteLabel, showBookingNote);
    connect(&services.ctx().broadcasts(), &Broadcasts::bookingsChanged, bookingNoteLabel, showBookingNote);
    showBookingNote();
    body()->addWidget(bookingNoteLabel);

    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    QPushButton* addPlay = addButton(QStringLiteral("addButton"), QStringLiteral("Add"), true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(addPlay, &QPushButton::clicked, this, &StartPlayDialog::add);
    connect(changeMode, &QPushButton::clicked, this, &StartPlayDialog::changeTimerMode);
    // The buttons' state, however it changed (a click, a key, assistive technology's toggle).
    connect(m_kind, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            setCustomerKind(id == 0);
    });

    // What the dialog offers depends on the catalogue; it is read once the dialog is on screen.
    QTimer::singleShot(0, this, &StartPlayDialog::readOffers);
}

void StartPlayDialog::readOffers()
{
    LocalDatabase& db = m_services.ctx().db();
    m_showExtras = extrasOffered(db);
    m_showCustomer = customerOffered(db);
    m_multiplayer->setVisible(m_showExtras);
    m_microphone->setVisible(m_showExtras);
    if (!m_showExtras) {
        m_multiplayer->setChecked(false);
        m_microphone->setChecked(false);
    }
    m_customerRow->setVisible(m_showCustomer);
    m_ready = true;
    emit ready();
}

void StartPlayDialog::changeTimerMode()
{
    m_mode = m_mode == TimeMode::Purchased ? TimeMode::EndTime : TimeMode::Purchased;
    m_services.ctx().showInfoToast(this, QStringLiteral("Set Time Mode Change\nRESET TIME"));
    m_services.ctx().prefs().set(pref::setTimePurchased, m_mode == TimeMode::Purchased);
    m_time->setMode(m_mode);
    showSold();
}

void StartPlayDialog::showSold()
{
    const QString text = SaleQuote::of(m_mode, m_time->value(), m_services.ctx().clock().now()).text();
    if (m_sold->text() != text) {
        m_sold->setText(text);
        m_sold->setAccessibleName(text);
    }
}

void StartPlayDialog::setCustomerKind(bool local)
{
    if (local == m_local)
        return;
    m_local = local;
    m_services.ctx().prefs().set(pref::localUser, local);
    rebuildCustomerPicker();
}

void StartPlayDialog::rebuildCustomerPicker()
{
    // Each build reads its table again; the holders keep what was chosen before.
    delete m_customerPicker;
    LocalDatabase& db = m_services.ctx().db();
    if (m_local)
        m_customerPicker = new LocalCustomerPicker(db, *m_customer, m_customerRow);
    else
        m_customerPicker = new OnlineCustomerPicker(db, *m_customer, *m_uid, *m_photo, m_customerRow);
    // Two fifths of the program window, as wide as long customer names need.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    m_customerPicker->setMinimumWidth(host ? std::max(220, host->width() * 2 / 5) : 220);
    m_customerLayout->insertWidget(2, m_customerPicker, 4);
}

StartPlayRequest StartPlayDialog::request() const
{
    StartPlayRequest r;
    r.console = m_console->text();
    r.customer = m_customer->text();
    r.customerOffered = m_showCustomer;
    // Only an online customer has a uid and a photo: what an earlier online pick left in the
    // holders must not follow a local customer into the play.
    r.uid = m_local ? QString() : m_uid->text();
    r.photoUrl = m_local ? QString() : m_photo->text();
    r.picked = m_time->value();
    r.mode = m_mode;
    r.multiplayer = m_showExtras && m_multiplayer->isChecked();
    r.micSupport = m_showExtras && m_microphone->isChecked();
    return r;
}

void StartPlayDialog::add()
{
    if (m_console->isEmpty()) {
        m_services.ctx().showErrorToast(this, QStringLiteral("Select Console/TV"));
        return;
    }
    const StartPlayRequest r = request();
    const SaleQuote quote = SaleQuote::of(r.mode, r.picked, m_services.ctx().clock().now());
    if (!quote.isLong()) {
        start(r);
        return;
    }
    // A sale of more than half a day is asked about once more, with what it sells and costs.
    const Result<double> price = quote.price(m_services.ctx().db(), m_services.ops(), r.console, r.multiplayer,
                                             r.micSupport);
    m_services.ctx().dialogs().confirm(this, QStringLiteral("Long Sale"), quote.longSaleQuestion(price),
                                       QStringLiteral("Yes, Sell"), [this, r](bool yes) {
        if (yes)
            start(r);
    });
}

void StartPlayDialog::start(const StartPlayRequest& request)
{
    // A failed write keeps the dialog open with the reason, so nothing is lost.
    const Result<qint64> id = m_services.ops().startPlay(request);
    if (!id) {
        m_services.ctx().showErrorToast(this, id.error());
        return;
    }
    finish(QDialog::Accepted);
    emit started(*id);
}

} // namespace velmo
