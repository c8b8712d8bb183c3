/*
 * Builds one notification window and drives its whole life. The constructor lays out a panel
 * inside a fixed-size window and prepares two animations; start() shows the window and runs both.
 * The slide moves the panel and has updateMask() re-cut the window on each step, while the
 * countdown empties the progress bar. The countdown's end and the close button both lead to
 * dismiss(), which tells listeners and then schedules deletion.
 */
#include "Toast.h"

#include "theme/Icons.h"
#include "theme/ThemeStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace velmo {
namespace {
constexpr int kRadius = 10;
constexpr int kProgressSteps = 1000;
} // namespace

QString toastKindName(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Error:
        return QStringLiteral("error");
    case ToastKind::Success:
        return QStringLiteral("success");
    case ToastKind::Info:
        break;
    }
    return QStringLiteral("info");
}

QColor toastKindColor(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Error:
        return QColor(0xFE, 0x35, 0x5C);
    case ToastKind::Success:
        return QColor(0x01, 0xCB, 0x67);
    case ToastKind::Info:
        break;
    }
    return QColor(0x00, 0x66, 0xFF);
}

// Members initialise in the order they are declared, so m_panel must stay declared before the
// label, button and bar that take it as parent.
Toast::Toast(ToastKind kind, const QString& text, bool dark, QWidget* parentWindow)
    : QWidget(parentWindow, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_kind(kind),
      m_background(dark ? QColor(0x21, 0x21, 0x21) : QColor(0xEE, 0xEE, 0xEE)),
      m_panel(new QWidget(this)),
      m_text(new QLabel(text, m_panel)),
      m_close(new QToolButton(m_panel)),
      m_progress(new QProgressBar(m_panel)),
      m_countdown(new QVariantAnimation(this)),
      m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("toast"));
    setProperty("kind", toastKindName(kind));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);

    const QColor accent = toastKindColor(kind);
    const QColor foreground = dark ? QColor(0xF5, 0xF5, 0xF5) : QColor(0x21, 0x21, 0x21);
    m_panel->setObjectName(QStringLiteral("toastPanel"));
    m_panel->installEventFilter(this);
    QPalette colors = m_panel->palette();
    colors.setColor(QPalette::WindowText, foreground);
    colors.setColor(QPalette::Base, QColor(0xF3, 0xF3, 0xF3)); // the progress bar's track
    colors.setColor(QPalette::Highlight, accent);              // and what is left of it
    m_panel->setPalette(colors);

    auto* icon = new QLabel(m_panel);
    icon->setObjectName(QStringLiteral("toastIcon"));
    // The icon files are named after the kinds.
    icon->setPixmap(icons::pixmap(toastKindName(kind), accent, 24, devicePixelRatioF()));
    icon->setAccessibleName(toastKindName(kind));

    m_text->setObjectName(QStringLiteral("toastText"));
    m_text->setWordWrap(true);
    // Markup in a message is shown as typed rather than interpreted.
    m_text->setTextFormat(Qt::PlainText);

    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    // A factor under 100 makes darker() lighten, so the icon is softened either way: 245 drops to
    // about 188 on dark, 33 rises to about 47 on light.
    m_close->setIcon(icons::icon(u"close", foreground.darker(dark ? 130 : 70), 16));
    m_close->setIconSize(QSize(16, 16));
    m_close->setFixedSize(28, 28);
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QToolButton::clicked, this, &Toast::dismiss);

    m_progress->setObjectName(QStringLiteral("toastProgress"));
    m_progress->setAccessibleName(QStringLiteral("Time left"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(kProgressSteps);
    m_progress->setFixedHeight(4);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 14, 10, 12);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(m_progress);

    // The wrapped text makes the height depend on the width; heightForWidth() gives -1 when a
    // layout has no such dependence, and the size hint then wins.
    const int height = qMax(m_panel->heightForWidth(kWidth), m_panel->sizeHint().height());
    m_panel->setGeometry(0, 0, kWidth, height);
    setFixedSize(kWidth, height);

    m_countdown->setStartValue(kProgressSteps);
    m_countdown->setEndValue(0);
    m_countdown->setDuration(kDisplayMs);
    connect(m_countdown, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_progress->setValue(v.toInt()); });
    connect(m_countdown, &QVariantAnimation::finished, this, &Toast::dismiss);

    // The panel moves inside the toast's own window, which is cut to the panel's shape, so the
    // toast appears to come out of the window's left edge.
    m_slide->setStartValue(-kWidth);
    m_slide->setEndValue(0);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_panel->move(v.toInt(), 0);
        updateMask();
    });
}

QString Toast::text() const { return m_text->text(); }

void Toast::start()
{
    // At -379 one pixel column of the panel lies inside the window. The mask is cut to it before
    // show(), so the window does not first appear as a full rectangle.
    m_panel->move(-kWidth + 1, 0);
    updateMask();
    show();
    m_slide->start();
    m_countdown->start();
}

void Toast::dismiss()
{
    // A click on the close button and the end of the countdown can both arrive here; dismissed()
    // must go out once.
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_slide->stop();
    m_countdown->stop();
    hide();
    emit dismissed(this);
    // Deferred because this may run inside a signal of the button or the countdown, both owned by
    // the toast, and a direct delete would destroy them in mid-call.
    deleteLater();
}

void Toast::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void Toast::updateMask()
{
    const QRect visible = m_panel->geometry().intersected(rect());
    if (visible.isEmpty()) {
        // Qt treats an empty mask as no mask, which would uncover the whole window, so a single
        // pixel is left instead.
        setMask(QRegion(0, 0, 1, 1));
        return;
    }
    QPainterPath path;
    // The full panel is rounded and then clipped, so a panel at x = -200 shows 180 pixels with a
    // straight left edge and round right corners.
    path.addRoundedRect(QRectF(m_panel->geometry()), kRadius, kRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()).intersected(visible));
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the panel's own paint handling, so the background lies under it. The
    // painter must end with this block, since the event then goes on to the panel.
    if (watched == m_panel && event->type() == QEvent::Paint) {
        QPainter painter(m_panel);
        paintRoundedPanel(painter, QRectF(m_panel->rect()), kRadius, m_background, QColor(128, 128, 128, 56));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
