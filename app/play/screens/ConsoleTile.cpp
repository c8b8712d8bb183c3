#include "ConsoleTile.h"

#include "AddTimeDialog.h"
#include "ConfirmDialog.h"
#include "PlayScreens.h"
#include "TimeUpHandler.h"
#include "context/AppContext.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "play/Countdown.h"
#include "play/CountdownTicker.h"
#include "play/DeleteGraceTimers.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHash>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>
#include <QtMath>

namespace velmo {
namespace {

constexpr int kTileWidth = 300;
// Around the content, and between its rows and the items of a row.
constexpr QMargins kMargins(16, 14, 16, 10);
constexpr int kSpacing = 6;
constexpr int kContentWidth = kTileWidth - kMargins.left() - kMargins.right();
constexpr int kIconSize = 20;
constexpr int kClockSize = 16;
// The countdown's size and weight: the theme's title text.
constexpr qreal kTimePointSize = 20;
constexpr double kPhotoOpacity = 0.1;
constexpr int kPhotoFadeMs = 400;
constexpr int kPhotoTimeoutMs = 15000;
// A customer photo is a small picture: anything larger is not a photo worth the memory.
constexpr qint64 kPhotoMaxBytes = 5 * 1024 * 1024;

// Lays the text out once with `font`, so painting and measuring reuse that layout.
void setStaticText(QStaticText& text, const QString& value, const QFont& font)
{
    text.setText(value);
    text.prepare(QTransform(), font);
}

int widthOf(const QStaticText& text)
{
    return qCeil(text.size().width());
}

// The height a label gives one line of text in `font`.
int lineHeight(const QFont& font)
{
    return qCeil(QFontMetricsF(font).height());
}

// What every tile derives from its font, made once per font: the home screen shows many tiles,
// and a font object looks up its glyph engine and measures on first use, once per object.
struct TileFonts {
    QFont time;  // the countdown: the theme's title size, demi-bold
    QFont title; // console and customer, bold
    int line = 0;
    int timeLine = 0;
    qreal titleLeading = 0;
};

const TileFonts& tileFonts(const QFont& base)
{
    static QHash<QString, TileFonts> made;
    const QString key = base.key();
    auto found = made.find(key);
    if (found == made.end()) {
        TileFonts fonts {base, base};
        fonts.time.setPointSizeF(kTimePointSize);
        fonts.time.setWeight(QFont::DemiBold);
        fonts.title.setBold(true);
        fonts.line = lineHeight(base);
        fonts.timeLine = lineHeight(fonts.time);
        fonts.titleLeading = QFontMetricsF(fonts.title).leading();
        found = made.insert(key, fonts);
    }
    return *found;
}

// The size of a tile's button: the same text in the same font and style measures the same in
// every tile, so it is measured once.
QSize buttonSize(const QAbstractButton* button)
{
    static QHash<QString, QSize> measured;
    const QString key = button->text() + QLatin1Char('|') + button->font().key() + QLatin1Char('|')
        + QLatin1String(button->style()->metaObject()->className()) + QLatin1Char('|')
        + QLatin1String(button->metaObject()->className());
    auto found = measured.find(key);
    if (found == measured.end())
        found = measured.insert(key, button->sizeHint());
    return *found;
}

} // namespace

ConsoleTile::ConsoleTile(PlayScreens& services, CountdownTicker& ticker, HttpClient& http,
    const RecordData& record, QWidget* parent)
    : QFrame(parent), m_services(services), m_http(http), m_record(record), m_ticker(ticker),
      m_countdown(makeCountdown()), m_pause(new QPushButton(QStringLiteral("Pause"), this)),
      m_addTime(new QPushButton(QStringLiteral("Add Time"), this)), m_delete(new QToolButton(this))
{
    setObjectName(QStringLiteral("consoleTile"));
    setProperty("card", true);
    setProperty("recordId", record.id);
    setFixedWidth(kTileWidth);
    m_time.setTextFormat(Qt::PlainText);
    m_remaining.setTextFormat(Qt::PlainText);
    m_end.setTextFormat(Qt::PlainText);
    m_title.setCacheEnabled(true);

    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_addTime->setObjectName(QStringLiteral("addTimeButton"));
    for (QPushButton* b : {m_pause, m_addTime}) {
        b->setFlat(true);
        b->setAutoDefault(false);
    }

    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setAccessibleName(QStringLiteral("Delete"));
    m_delete->setToolTip(QStringLiteral("Delete"));
    m_delete->setIcon(icons::icon(u"play-delete", QColor(0xE5, 0x39, 0x35), kIconSize));
    m_delete->setAutoRaise(true);

    connect(m_pause, &QPushButton::clicked, this, &ConsoleTile::askPause);
    connect(m_addTime, &QPushButton::clicked, this, &ConsoleTile::openAddTime);
    connect(m_delete, &QToolButton::clicked, this, &ConsoleTile::askDelete);

    // The window for deleting opens when the tile is first shown and closes on its own.
    services.deleteGraceTimers().open(record.id);
    prepareFonts();
    refresh(m_services.ctx().clock().now());
}

void ConsoleTile::start(DateTime end)
{
    refresh(end);
    m_countdown->start(end);
    showTime();
}

void ConsoleTile::update(const RecordData& record, DateTime end)
{
    const bool extended = record.endTime != m_record.endTime;
    m_record = record;
    if (m_countdown->hasEnded() && extended) {
        // Time was added after the time-up without rebuilding the view (Enter in the admin PIN
        // field): count towards the new end, or the play would run on with nothing to end it.
        delete m_countdown;
        m_countdown = makeCountdown();
        start(end);
        return;
    }
    // A countdown that has ended otherwise stays at zero: its time-up is being answered. An
    // unchanged end keeps the countdown's own: read again a moment after the end second, before
    // the tick that fires the time-up, the time left would wrap to nearly a day.
    if (extended)
        m_countdown->setEnd(end);
    refresh(extended ? end : m_countdown->end());
}

Countdown* ConsoleTile::makeCountdown()
{
    auto* countdown = new Countdown(m_ticker, this);
    connect(countdown, &Countdown::changed, this, &ConsoleTile::showTime);
    connect(countdown, &Countdown::ended, this, [this] { m_services.timeUp().handle(m_record, this); });
    return countdown;
}

void ConsoleTile::refresh(DateTime end)
{
    setStaticText(m_end, QStringLiteral("at ") + formatDate(end, DateFormat::HourMinuteZone), font());
    const QString title = m_record.console + QStringLiteral(" (") + m_record.user + QLatin1Char(')');
    if (title != m_title.text()) {
        // The title may wrap onto another line, and the tile grows with it.
        layOutTitle(title);
        setAccessibleName(title);
        arrange();
    }
    if (!m_iconsTinted || m_tintedMultiplayer != m_record.multiplayer || m_tintedMic != m_record.micSupport)
        tintIcons();

    m_addTime->setEnabled(!m_record.bonus);
    m_delete->setVisible(m_record.canDeleteRecord);
    if (m_record.photoUrl != m_photoUrl)
        loadPhoto();
    describe();
    QWidget::update();
}

void ConsoleTile::showTime()
{
    const QString shown = m_time.text();
    const QRect before = countdownArea();
    setStaticText(m_time, m_countdown->text(), m_timeFont);
    const int remainingX = kMargins.left() + widthOf(m_time) + kSpacing;
    if (remainingX == m_remainingX && !shown.isEmpty())
        QWidget::update(changedTimeArea(shown));
    else
        QWidget::update(before.united(countdownArea()));
    m_remainingX = remainingX;
    describe();
}

// From one second to the next only the countdown's last digits change, and its width stays (digits
// are as wide as each other in the usual fonts): repainting just those keeps each tick's drawing,
// and what it sends to the display, to a few glyphs per tile.
QRect ConsoleTile::changedTimeArea(const QString& shown) const
{
    const QString now = m_time.text();
    qsizetype same = 0;
    while (same < now.size() && same < shown.size() && now[same] == shown[same])
        ++same;
    if (same == now.size() && same == shown.size())
        return {};
    // A glyph may reach a little beyond its advance (antialiasing, italics): two pixels each side.
    constexpr int kGlyphSlack = 2;
    const int left = kMargins.left() + qFloor(QFontMetricsF(m_timeFont).horizontalAdvance(now.left(same))) - kGlyphSlack;
    const int right = kMargins.left() + widthOf(m_time) + kGlyphSlack;
    return QRect(QPoint(std::max(left, 0), m_timeRowTop), QPoint(right, m_timeRowTop + m_timeRowHeight - 1));
}

void ConsoleTile::describe()
{
    QString text = m_time.text() + QStringLiteral(" remaining, ") + m_end.text();
    // The marks are drawn as icons; a screen reader says them.
    if (m_record.multiplayer)
        text += QStringLiteral(", multiplayer");
    if (m_record.micSupport)
        text += QStringLiteral(", microphone");
    setAccessibleDescription(text);
}

QRect ConsoleTile::countdownArea() const
{
    return QRect(kMargins.left(), m_timeRowTop, m_remainingX + m_remainingWidth - kMargins.left(), m_timeRowHeight);
}

// The fonts follow the widget's.
void ConsoleTile::prepareFonts()
{
    const TileFonts& fonts = tileFonts(font());
    m_timeFont = fonts.time;
    m_titleFont = fonts.title;
    setStaticText(m_remaining, QStringLiteral(" remaining"), font());
    m_remainingWidth = widthOf(m_remaining);
}

// Every text is laid out again in the widget's fonts.
void ConsoleTile::prepareTexts()
{
    prepareFonts();
    if (!m_time.text().isEmpty())
        setStaticText(m_time, m_time.text(), m_timeFont);
    setStaticText(m_end, m_end.text(), font());
    layOutTitle(m_title.text());
    arrange();
}

// Word-wrapped within the content width, each line starting on a whole pixel as in a label.
void ConsoleTile::layOutTitle(const QString& title)
{
    m_title.setText(title);
    m_title.setFont(m_titleFont);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    m_title.setTextOption(option);
    const qreal leading = tileFonts(font()).titleLeading;
    qreal y = -leading;
    m_title.beginLayout();
    for (QTextLine line = m_title.createLine(); line.isValid(); line = m_title.createLine()) {
        line.setLineWidth(kContentWidth);
        y = qCeil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_title.endLayout();
    m_titleHeight = qCeil(y);
}

void ConsoleTile::tintIcons()
{
    const Theme theme = Theme::fromPreferences(m_services.ctx().prefs());
    const QColor off = palette().color(QPalette::Disabled, QPalette::Text);
    const qreal dpr = devicePixelRatioF();
    m_clockIcon = icons::pixmap(u"play-clock", theme.mutedText(), kClockSize, dpr);
    const auto extra = [&](QStringView name, bool on) {
        if (on)
            return icons::pixmap(name, theme.primary(), kIconSize, dpr);
        // An extra the play does not have looks like a disabled icon: tinted, then greyed by the style.
        // Greyed once per look: every tile without the extra shows the same picture.
        const QString key = QStringLiteral("velmo-tile-off:%1:%2:%3").arg(name, off.name(QColor::HexArgb)).arg(dpr);
        QPixmap greyed;
        if (!QPixmapCache::find(key, &greyed)) {
            QStyleOption option;
            option.initFrom(this);
            option.state &= ~QStyle::State_Enabled;
            greyed = style()->generatedIconPixmap(QIcon::Disabled, icons::pixmap(name, off, kIconSize, dpr), &option);
            QPixmapCache::insert(key, greyed);
        }
        return greyed;
    };
    m_multiplayerIcon = extra(u"users", m_record.multiplayer);
    m_micIcon = extra(u"play-mic", m_record.micSupport);
    m_iconsTinted = true;
    m_tintedMultiplayer = m_record.multiplayer;
    m_tintedMic = m_record.micSupport;
}

// Places what is painted, top to bottom, and the tile's height with it.
void ConsoleTile::arrange()
{
    const TileFonts& fonts = tileFonts(font());
    const int line = fonts.line;
    int y = kMargins.top();
    m_timeRowTop = y;
    m_timeRowHeight = std::max(fonts.timeLine, line);
    m_remainingX = kMargins.left() + widthOf(m_time) + kSpacing;
    m_remainingTop = m_timeRowTop + m_timeRowHeight - line; // on the countdown's bottom
    y += m_timeRowHeight + kSpacing;

    const int endRow = std::max(kClockSize, line);
    m_clockRect = QRect(kMargins.left(), y + (endRow - kClockSize) / 2, kClockSize, kClockSize);
    m_endPos = QPoint(m_clockRect.right() + 1 + kSpacing, y + (endRow - line) / 2);
    y += endRow + kSpacing;

    m_titlePos = QPoint(kMargins.left(), y);
    y += m_titleHeight + kSpacing;

    m_multiplayerRect = QRect(kMargins.left(), y, kIconSize, kIconSize);
    m_micRect = m_multiplayerRect.translated(kIconSize + kSpacing, 0);
    y += kIconSize + kSpacing;

    m_buttonsTop = y;
    y += std::max(buttonSize(m_pause).height(), buttonSize(m_addTime).height()) + kMargins.bottom();
    if (y != m_height) {
        m_height = y;
        updateGeometry();
    }
    place();
}

QSize ConsoleTile::sizeHint() const
{
    return QSize(kTileWidth, m_height);
}

void ConsoleTile::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawFrame(&painter); // the card, drawn by the theme's style
    if (!m_photo.isNull() && m_photoOpacity > 0) {
        painter.setOpacity(m_photoOpacity);
        const QSize size = m_photo.deviceIndependentSize().toSize();
        painter.drawPixmap(
            QStyle::alignedRect(layoutDirection(), Qt::AlignHCenter | Qt::AlignBottom, size, rect()), m_photo);
        painter.setOpacity(1.0);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(m_timeFont);
    painter.drawStaticText(kMargins.left(), m_timeRowTop, m_time);
    painter.setFont(font());
    painter.drawStaticText(m_remainingX, m_remainingTop, m_remaining);
    if (event->rect().bottom() < m_timeRowTop + m_timeRowHeight)
        return; // a tick of the countdown
    painter.drawPixmap(m_clockRect, m_clockIcon);
    painter.drawStaticText(m_endPos, m_end);
    m_title.draw(&painter, m_titlePos);
    painter.drawPixmap(m_multiplayerRect, m_multiplayerIcon);
    painter.drawPixmap(m_micRect, m_micIcon);
}

bool ConsoleTile::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        const QPoint global = static_cast<QHelpEvent*>(event)->globalPos();
        if (m_multiplayerRect.contains(pos))
            QToolTip::showText(global, QStringLiteral("Multiplayer"), this, m_multiplayerRect);
        else if (m_micRect.contains(pos))
            QToolTip::showText(global, QStringLiteral("Microphone"), this, m_micRect);
        else
            QToolTip::hideText();
        return true;
    }
    return QFrame::event(event);
}

void ConsoleTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        prepareTexts();
        tintIcons();
        QWidget::update();
        break;
    default:
        break;
    }
}

bool ConsoleTile::isPhotoAddress(const QString& url)
{
    if (url.isEmpty() || url == QLatin1String("null"))
        return false;
    // Only pictures on the web: an address from the cloud must not make the desk read local files.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == QLatin1String("https") || parsed.scheme() == QLatin1String("http"))
        && !parsed.host().isEmpty();
}

void ConsoleTile::loadPhoto()
{
    m_photoUrl = m_record.photoUrl;
    if (m_photoRequest)
        m_http.cancel(std::exchange(m_photoRequest, 0));
    if (m_fade)
        m_fade->stop();
    m_photo = QPixmap();
    QWidget::update();
    if (!isPhotoAddress(m_photoUrl))
        return;
    HttpGet request;
    request.url = QUrl(m_photoUrl);
    request.timeoutMs = kPhotoTimeoutMs;
    request.maxBytes = kPhotoMaxBytes;
    m_photoRequest = m_http.get(request, this, [this](const HttpAnswer& answer) { photoArrived(answer); });
}

void ConsoleTile::photoArrived(const HttpAnswer& answer)
{
    m_photoRequest = 0;
    if (!answer.ok())
        return; // A photo that cannot be fetched is simply not shown.
    QImage image;
    if (!image.loadFromData(answer.body))
        return;
    m_photo = QPixmap::fromImage(image.scaledToWidth(kTileWidth, Qt::SmoothTransformation));
    if (!m_fade)
        m_fade = new QPropertyAnimation(this, "photoOpacity", this);
    m_fade->setDuration(kPhotoFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(kPhotoOpacity);
    m_fade->start();
}

void ConsoleTile::setPhotoOpacity(qreal opacity)
{
    m_photoOpacity = opacity;
    QWidget::update();
}

void ConsoleTile::place()
{
    // The delete button sits in the top-right corner, the other two under the content.
    const QSize corner = buttonSize(m_delete);
    m_delete->setGeometry(width() - corner.width() - kSpacing, kSpacing, corner.width(), corner.height());
    const QSize pause = buttonSize(m_pause);
    m_pause->setGeometry(QRect(QPoint(kMargins.left(), m_buttonsTop), pause));
    m_addTime->setGeometry(
        QRect(QPoint(kMargins.left() + pause.width() + kSpacing, m_buttonsTop), buttonSize(m_addTime)));
}

void ConsoleTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    place();
}

void ConsoleTile::askPause()
{
    ConfirmDialog* dialog = ConfirmDialog::pause(window());
    // The record as the confirmation received it; the pause reads it again and refuses a play
    // that changed or whose time ran out while the question was open.
    const RecordData record = m_record;
    const DateTime openedAt = m_services.ctx().clock().now();
    PlayScreens& services = m_services;
    connect(dialog, &ConfirmDialog::confirmed, dialog, [&services, record, openedAt] {
        if (const Status paused = services.ops().pause(record, openedAt); !paused)
            services.ctx().showErrorToast(nullptr, paused.error());
    });
    dialog->present();
}

void ConsoleTile::askDelete()
{
    ConfirmDialog* dialog = ConfirmDialog::remove(window());
    // Like the pause: the record as the question opened it, refused once it changed or its time ran out.
    const RecordData record = m_record;
    const DateTime openedAt = m_services.ctx().clock().now();
    PlayScreens& services = m_services;
    connect(dialog, &ConfirmDialog::confirmed, dialog,
        [&services, record, openedAt] {
            if (const Status deleted = services.ops().deleteRecord(record, openedAt); !deleted)
                services.ctx().showErrorToast(nullptr, deleted.error());
        });
    dialog->present();
}

void ConsoleTile::openAddTime()
{
    auto* dialog = new AddTimeDialog(m_services, m_record, false, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

} // namespace velmo
