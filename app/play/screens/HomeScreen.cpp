#include "HomeScreen.h"

#include "AttendantLoginDialog.h"
#include "ConsoleTile.h"
#include "PlayScreens.h"
#include "StartPlayDialog.h"
#include "TimeUpHandler.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "play/CountdownTicker.h"
#include "prefs/Preferences.h"
#include "shell/OnlineIndicator.h"
#include "shell/Routes.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "widgets/FlowLayout.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {
namespace {

Query runningRecords()
{
    return Query::filter(QStringLiteral("time_paused = 0 AND time_up = 0 AND deleted = 0"))
        .orderedBy(QStringLiteral("end_time"));
}

} // namespace

HomeScreen::HomeScreen(PlayScreens& services, QWidget* parent)
    : ShellPage(services.ctx(), nav::home, parent), m_services(services),
      m_ticker(new CountdownTicker(services.ctx().clock(), this)),
      m_canvas(new QWidget(this)), m_stack(new QStackedLayout), m_tileHost(new QWidget),
      m_flow(new FlowLayout(m_tileHost)), m_indicator(new OnlineIndicator(services.ctx(), m_canvas)),
      m_add(new QToolButton(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    m_canvas->setObjectName(QStringLiteral("homeCanvas"));
    m_canvas->installEventFilter(this);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    header->addWidget(m_indicator, 0, Qt::AlignTop | Qt::AlignRight);

    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(240);
    // Both pages of the stack are children of the canvas from the start: the stack shows its first
    // page at once, and a page without a parent would be made a window of its own.
    auto* busyHolder = new QWidget(m_canvas);
    auto* busyLayout = new QVBoxLayout(busyHolder);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);

    // The tiles scroll over the background picture, so nothing between them paints a background.
    m_tileHost->setObjectName(QStringLiteral("tileHost"));
    auto* scroll = new QScrollArea(m_canvas);
    scroll->setObjectName(QStringLiteral("tileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_tileHost);
    scroll->viewport()->setAutoFillBackground(false);
    m_tileHost->setAutoFillBackground(false);
    m_flow->setContentsMargins(0, 0, 0, 96); // room for the add button under the last row

    m_stack->addWidget(busyHolder);
    m_stack->addWidget(scroll);
    auto* column = new QVBoxLayout(m_canvas);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(header);
    column->addLayout(m_stack, 1);
    contentLayout()->addWidget(m_canvas, 1);

    m_add->setObjectName(QStringLiteral("addPlayButton"));
    m_add->setAccessibleName(QStringLiteral("Add"));
    m_add->setToolTip(QStringLiteral("Add"));
    const Theme theme = Theme::fromPreferences(services.ctx().prefs());
    m_add->setIcon(icons::icon(u"play-add", theme.onPrimary(), 28));
    m_add->setIconSize(QSize(28, 28));
    m_add->setFixedSize(60, 60);
    m_add->setProperty("fab", true);
    connect(m_add, &QToolButton::clicked, this, &HomeScreen::openStartPlay);

    readBackground();
    m_dark = services.ctx().prefs().get(pref::darkModeEnable, true);
    // True: the picture or its opacity changed. Either way the theme is read again, since the
    // settings page posts false after switching it.
    connect(&services.ctx().broadcasts(), &Broadcasts::backgroundChanged, this, [this](bool reread) {
        if (reread)
            readBackground();
        m_dark = m_services.ctx().prefs().get(pref::darkModeEnable, true);
        m_canvas->update();
    });

    m_live = services.ctx().db().watch<RecordData>(
        runningRecords(), this, [this](const Result<QList<RecordData>>& rows) { showRecords(rows); });
    // After the first frame: the desk must name its attendant once attendant accounts exist.
    QTimer::singleShot(0, this, &HomeScreen::requireLogin);
}

HomeScreen::~HomeScreen() = default;

AttendantLoginDialog* HomeScreen::loginDialog() const
{
    return m_login;
}

QList<ConsoleTile*> HomeScreen::tiles() const
{
    QList<ConsoleTile*> ordered;
    for (int i = 0; i < m_flow->count(); ++i)
        if (auto* tile = qobject_cast<ConsoleTile*>(m_flow->itemAt(i)->widget()))
            ordered << tile;
    return ordered;
}

void HomeScreen::readBackground()
{
    Preferences& prefs = m_services.ctx().prefs();
    const QString path = prefs.get(pref::backgroundImagePath, QString());
    m_opacity = prefs.get(pref::backgroundOpacity, 0.1);
    // A picture whose file is gone is simply not shown.
    m_background = !path.isEmpty() && QFileInfo(path).isFile() ? QPixmap(path) : QPixmap();
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::Paint) {
        QPainter painter(m_canvas);
        painter.fillRect(m_canvas->rect(), Theme(m_dark, Swatch::lightGreen()).background());
        if (m_background.isNull())
            return ShellPage::eventFilter(watched, event);
        painter.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
        const QSize area = m_canvas->size();
        const QPixmap scaled = m_background.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled);
    }
    return ShellPage::eventFilter(watched, event);
}

void HomeScreen::showRecords(const Result<QList<RecordData>>& rows)
{
    // A failed read keeps the tiles and their countdowns as they are (time-ups included) until a
    // read succeeds again; the attendant is told once per failure.
    if (!rows) {
        if (!m_readFailed)
            m_services.ctx().showErrorToast(this, QStringLiteral("The plays cannot be read: ") + rows.error());
        m_readFailed = true;
        return;
    }
    m_readFailed = false;
    const QList<RecordData>& records = rows.value();
    const DateTime now = m_services.ctx().clock().now();

    QHash<qint64, ConsoleTile*> kept;
    QList<ConsoleTile*> fresh;
    QList<std::pair<ConsoleTile*, DateTime>> starts;
    while (m_flow->count() > 0)
        delete m_flow->takeAt(0);
    for (const RecordData& record : records) {
        // A play whose time-up conversation is open (the screens were rebuilt while its alert or
        // the dialog opened from it waits for an answer), or whose real end passed while no tile
        // counted it (the program was not running), shows zero: its countdown ends at once, and its
        // time-up charges only what the record has not paid yet.
        const std::optional<DateTime> realEnd = PlayOperations::realEnd(record);
        const DateTime end = m_services.timeUp().hasOpenConversation(record.id) || (realEnd && *realEnd <= now)
            ? now
            : now + PlayOperations::remainingTime(record.endTime, now);
        ConsoleTile* tile = m_tiles.take(record.id);
        if (tile) {
            tile->update(record, end);
        } else {
            tile = new ConsoleTile(m_services, *m_ticker, m_services.ctx().http(), record, m_tileHost);
            starts.append({tile, end});
        }
        kept.insert(record.id, tile);
        m_flow->addWidget(tile);
        // Last among its siblings: screen readers and Tab then meet the tiles in the order shown.
        tile->raise();
        tile->show();
    }
    // Tiles of records that stopped running go, with their countdowns.
    qDeleteAll(m_tiles);
    m_tiles = kept;
    m_stack->setCurrentIndex(1);
    m_flow->invalidate();
    // Counting starts once the list is in place; a record whose end has come goes to time-up now.
    for (const auto& [tile, end] : starts)
        if (m_tiles.value(tile->record().id) == tile)
            tile->start(end);
    emit tilesChanged();
}

void HomeScreen::openStartPlay()
{
    auto* dialog = new StartPlayDialog(m_services, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

void HomeScreen::requireLogin()
{
    // The built-in attendant row counts: a second row means an account was added.
    const auto rows = m_services.ctx().db().get<TimerData>(Query().limitedTo(2));
    if (!rows || rows->size() < 2 || m_login)
        return;
    m_login = new AttendantLoginDialog(m_services.ctx(), this);
    m_login->setAttribute(Qt::WA_DeleteOnClose);
    m_login->present();
}

void HomeScreen::placeAddButton()
{
    m_add->move(width() - m_add->width() - 32, height() - m_add->height() - 32);
    m_add->raise();
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    placeAddButton();
}

} // namespace velmo
