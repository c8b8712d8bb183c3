/*
 * Shows one record as a card and turns its buttons into dialogs and service calls. The constructor
 * fills the card with no time left; the caller then calls start() and, on later reads of the
 * record, update(), and both go through refresh() to redraw everything but the running digits.
 * Those follow the countdown's signals, whose end passes the current record to the time-up
 * handling. The photo is fetched asynchronously and is ignored if its address has changed
 * meanwhile.
 */
#include "ConsoleTile.h"

#include "AddTimeDialog.h"
#include "ConfirmDialog.h"
#include "Countdown.h"
#include "CountdownTicker.h"
#include "DeleteWindows.h"
#include "PlayServices.h"
#include "TimeUpHandler.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "shell/Icons.h"
#include "shell/Theme.h"
#include "startup/AppContext.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {
namespace {

constexpr int kTileWidth = 300;
constexpr int kIconSize = 20;
constexpr double kPhotoOpacity = 0.1;
constexpr int kPhotoTimeoutMs = 15000;

QLabel* iconLabel(const QString& objectName, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAccessibleName(name);
    label->setToolTip(name);
    return label;
}

} // namespace

// makeCountdown() runs inside the initialiser list and reads m_ticker, so m_ticker must stay
// declared before m_countdown. The labels do not exist yet at that point, which works because a
// countdown emits nothing before start().
ConsoleTile::ConsoleTile(PlayServices& services, CountdownTicker& ticker, QNetworkAccessManager& network,
    const RecordData& record, QWidget* parent)
    : QFrame(parent), m_services(services), m_network(network), m_record(record), m_ticker(ticker),
      m_countdown(makeCountdown()), m_photo(new QLabel(this)), m_time(new QLabel(this)), m_end(new QLabel(this)),
      m_title(new QLabel(this)),
      m_multiplayer(iconLabel(QStringLiteral("multiplayerIcon"), QStringLiteral("Multiplayer"), this)),
      m_mic(iconLabel(QStringLiteral("microphoneIcon"), QStringLiteral("Microphone"), this)),
      m_pause(new QPushButton(QStringLiteral("Pause"), this)),
      m_addTime(new QPushButton(QStringLiteral("Add Time"), this)), m_delete(new QToolButton(this))
{
    setObjectName(QStringLiteral("consoleTile"));
    setProperty("card", true);
    setProperty("recordId", record.id);
    setFixedWidth(kTileWidth);

    m_photo->setObjectName(QStringLiteral("customerPhoto"));
    m_photo->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_photo->hide();

    m_time->setObjectName(QStringLiteral("countdownLabel"));
    // Large digits: the theme's title size.
    m_time->setProperty("role", QStringLiteral("title"));
    auto* remaining = new QLabel(QStringLiteral(" remaining"), this);
    remaining->setObjectName(QStringLiteral("remainingLabel"));
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_time);
    timeRow->addWidget(remaining, 0, Qt::AlignBottom);
    timeRow->addStretch(1);

    const Theme theme = Theme::fromPreferences(services.ctx().prefs());
    auto* clock = new QLabel(this);
    clock->setPixmap(icons::pixmap(u"play-clock", theme.mutedText(), 16, devicePixelRatioF()));
    m_end->setObjectName(QStringLiteral("endLabel"));
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(clock);
    endRow->addWidget(m_end, 1);

    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);

    auto* extras = new QHBoxLayout;
    extras->addWidget(m_multiplayer);
    extras->addWidget(m_mic);
    extras->addStretch(1);

    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_addTime->setObjectName(QStringLiteral("addTimeButton"));
    for (QPushButton* b : {m_pause, m_addTime}) {
        b->setAccessibleName(b->text());
        b->setFlat(true);
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(m_addTime);
    buttons->addStretch(1);

    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setAccessibleName(QStringLiteral("Delete"));
    m_delete->setToolTip(QStringLiteral("Delete"));
    m_delete->setIcon(icons::icon(u"play-delete", QColor(0xE5, 0x39, 0x35), kIconSize));
    m_delete->setAutoRaise(true);

    // The photo and the delete button stay out of this layout; place() positions them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(6);
    column->addLayout(timeRow);
    column->addLayout(endRow);
    column->addWidget(m_title);
    column->addLayout(extras);
    column->addLayout(buttons);

    connect(m_pause, &QPushButton::clicked, this, &ConsoleTile::askPause);
    connect(m_addTime, &QPushButton::clicked, this, &ConsoleTile::openAddTime);
    connect(m_delete, &QToolButton::clicked, this, &ConsoleTile::askDelete);

    // The window for deleting opens when the tile is first shown and closes on its own.
    services.deleteWindows().open(record.id);
    // The end reads as the current time until start() brings the real remaining time. This also
    // begins the first photo load if the record has an address.
    refresh(std::chrono::seconds(0));
}

// Sets the end from the clock and the time left. The last call is needed because a countdown with
// time left does not emit changed() when it starts, so the digits would stay blank until the next
// change.
void ConsoleTile::start(std::chrono::seconds remaining)
{
    const DateTime now = m_services.ctx().clock().now();
    refresh(remaining);
    m_countdown->start(now + remaining);
    showTime();
}

void ConsoleTile::update(const RecordData& record, std::chrono::seconds remaining)
{
    // Compared before m_record is overwritten below, or the two ends would always be equal.
    const bool extended = record.endTime != m_record.endTime;
    m_record = record;
    if (m_countdown->hasEnded() && extended) {
        // Time was added after the time-up without rebuilding the view (Enter in the admin PIN
        // field): count towards the new end, or the play would run on with nothing to end it.
        delete m_countdown;
        // An ended countdown ignores both start() and setEnd(), so only a new object can run
        // again.
        m_countdown = makeCountdown();
        start(remaining);
        return;
    }
    // A countdown that has ended otherwise stays at zero: its time-up is being answered.
    m_countdown->setEnd(m_services.ctx().clock().now() + remaining);
    refresh(remaining);
}

Countdown* ConsoleTile::makeCountdown()
{
    auto* countdown = new Countdown(m_ticker, this);
    connect(countdown, &Countdown::changed, this, &ConsoleTile::showTime);
    // Reads m_record when the signal fires, so the handler gets the record from the latest
    // update() rather than the one present at connection.
    connect(countdown, &Countdown::ended, this, [this] { m_services.timeUp().handle(m_record, this); });
    return countdown;
}

void ConsoleTile::refresh(std::chrono::seconds remaining)
{
    // The shown end comes from the time left and not from the record's end time, so it agrees with
    // the countdown.
    const DateTime end = m_services.ctx().clock().now() + remaining;
    m_end->setText(QStringLiteral("at ") + formatDate(end, DateFormat::HourMinuteZone));
    m_end->setAccessibleName(m_end->text());
    m_title->setText(m_record.console + QStringLiteral(" (") + m_record.user + QLatin1Char(')'));
    m_title->setAccessibleName(m_title->text());

    const Theme theme = Theme::fromPreferences(m_services.ctx().prefs());
    const QColor off = palette().color(QPalette::Disabled, QPalette::Text);
    const qreal dpr = devicePixelRatioF();
    m_multiplayer->setPixmap(icons::pixmap(u"users", m_record.multiplayer ? theme.primary() : off, kIconSize, dpr));
    m_multiplayer->setEnabled(m_record.multiplayer);
    m_mic->setPixmap(icons::pixmap(u"play-mic", m_record.micSupport ? theme.primary() : off, kIconSize, dpr));
    m_mic->setEnabled(m_record.micSupport);

    m_addTime->setEnabled(!m_record.bonus);
    m_delete->setVisible(m_record.canDeleteRecord);
    // Runs on each update(), so an unchanged address must not fetch and fade the photo again.
    if (m_record.photoUrl != m_photoUrl)
        loadPhoto();
    place();
}

void ConsoleTile::showTime()
{
    m_time->setText(m_countdown->text());
    m_time->setAccessibleName(m_countdown->text());
}

bool ConsoleTile::isPhotoAddress(const QString& url)
{
    if (url.isEmpty() || url == QLatin1String("null"))
        return false;
    // Only pictures on the web: an address from the cloud must not make the desk read local files.
    const QUrl parsed(url, QUrl::StrictMode);
    // QUrl stores the scheme in lower case, so an address written in capitals passes too. A file
    // address fails on the scheme and a web address without a host on the last test.
    return parsed.isValid() && (parsed.scheme() == QLatin1String("https") || parsed.scheme() == QLatin1String("http"))
        && !parsed.host().isEmpty();
}

bool ConsoleTile::hasPhoto() const
{
    return m_photo->isVisible() && !m_photo->pixmap().isNull();
}

void ConsoleTile::loadPhoto()
{
    // Stored before any test or request, so an address that is rejected or fails is not tried
    // again on each refresh().
    m_photoUrl = m_record.photoUrl;
    // Aborting makes the old reply finish with an error, so photoArrived() frees it without
    // showing it.
    if (m_photoReply)
        m_photoReply->abort();
    // Taken down at once, so the previous picture does not stand in while the new one loads or
    // fails.
    m_photo->hide();
    m_photo->clear();
    if (!isPhotoAddress(m_photoUrl))
        return;
    QNetworkRequest request {QUrl(m_photoUrl)};
    request.setTransferTimeout(kPhotoTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_photoReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { photoArrived(reply); });
}

void ConsoleTile::photoArrived(QNetworkReply* reply)
{
    // Placed before the returns so that each outcome frees the reply, and deferred because the
    // reply is still emitting.
    reply->deleteLater();
    if (reply != m_photoReply || reply->error() != QNetworkReply::NoError)
        return; // A photo that cannot be fetched is simply not shown.
    QImage image;
    if (!image.loadFromData(reply->readAll()))
        return;
    // The height follows the aspect ratio: 600 by 800 becomes 300 by 400.
    const QPixmap picture = QPixmap::fromImage(image.scaledToWidth(kTileWidth, Qt::SmoothTransformation));
    m_photo->setPixmap(picture);
    auto* effect = new QGraphicsOpacityEffect(m_photo);
    effect->setOpacity(0.0);
    // The label owns the effect and deletes the one from an earlier photo. Starting at 0 keeps the
    // picture from showing at full strength before the fade.
    m_photo->setGraphicsEffect(effect);
    m_photo->show();
    place();
    auto* fade = new QPropertyAnimation(effect, "opacity", m_photo);
    fade->setDuration(400);
    fade->setStartValue(0.0);
    fade->setEndValue(kPhotoOpacity);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ConsoleTile::place()
{
    // The photo lies behind everything, along the bottom; the delete button sits in the top-right corner.
    m_photo->setGeometry(rect());
    m_photo->lower();
    const QSize button = m_delete->sizeHint();
    // With a tile 300 wide and a button 28 wide, x is 300 - 28 - 6 = 266.
    m_delete->setGeometry(width() - button.width() - 6, 6, button.width(), button.height());
    m_delete->raise();
}

void ConsoleTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    place();
}

void ConsoleTile::askPause()
{
    ConfirmDialog* dialog = ConfirmDialog::pause(window());
    // The record as the confirmation received it.
    const RecordData record = m_record;
    PlayServices& services = m_services;
    // The lambda holds a copy of the record and no pointer to the tile, because the tile can be
    // updated or removed while the dialog is open. The services object must outlive the dialog.
    connect(dialog, &ConfirmDialog::confirmed, dialog, [&services, record] { (void)services.ops().pause(record); });
    dialog->present();
}

void ConsoleTile::askDelete()
{
    ConfirmDialog* dialog = ConfirmDialog::remove(window());
    // Copied for the same reason as in askPause().
    const qint64 id = m_record.id;
    const QString console = m_record.console;
    PlayServices& services = m_services;
    connect(dialog, &ConfirmDialog::confirmed, dialog,
        [&services, id, console] { (void)services.ops().deleteRecord(id, console); });
    dialog->present();
}

void ConsoleTile::openAddTime()
{
    auto* dialog = new AddTimeDialog(m_services, m_record, false, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

} // namespace velmo
