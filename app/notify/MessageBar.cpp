/*
 * Draws one message as a rounded panel and ends it by timer, close button or downward swipe, all
 * through dismiss(). The mouse handlers share the press position and the resting position: a drag
 * moves the bar, and the release either dismisses it or puts it back.
 */
#include "MessageBar.h"

#include "theme/Icons.h"
#include "theme/ThemeStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace velmo {

MessageBar::MessageBar(const QString& text, bool dark, QWidget* parent)
    : QFrame(parent), m_text(new QLabel(text, this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(text);
    m_fill = dark ? QColor(0x2B, 0x2F, 0x36) : QColor(0x32, 0x32, 0x32);
    m_edge = dark ? QColor(0x3A, 0x3F, 0x47) : QColor(0x32, 0x32, 0x32);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, QColor(0xF5, 0xF5, 0xF5));
    setPalette(colors);

    m_text->setObjectName(QStringLiteral("messageBarText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // Markup in a message shows as written instead of being rendered.
    m_text->setTextFormat(Qt::PlainText);
    QFont f = m_text->font();
    f.setWeight(QFont::Medium);
    m_text->setFont(f);

    m_close->setObjectName(QStringLiteral("messageBarClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setIcon(icons::icon(u"close", QColor(0xF4, 0x43, 0x36), 18));
    m_close->setIconSize(QSize(18, 18));
    m_close->setFixedSize(30, 30);
    connect(m_close, &QToolButton::clicked, this, &MessageBar::dismiss);

    auto* row = new QHBoxLayout(this);
    // The wide left margin offsets the button (30) and right margin (12) on the other side,
    // keeping the text near the centre.
    row->setContentsMargins(46, 10, 12, 10);
    row->addWidget(m_text, 1);
    row->addWidget(m_close);

    QTimer::singleShot(kDisplayMs, this, &MessageBar::dismiss);
}

void MessageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedPanel(painter, QRectF(rect()), 10, m_fill, m_edge);
}

QString MessageBar::text() const { return m_text->text(); }

void MessageBar::dismiss()
{
    // The timer can still fire between a dismissal and the deferred deletion; the signal must go
    // out once, as each one advances the queue.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    emit dismissed();
    // Deferred, since this can run inside the bar's own mouse handler or its button's click.
    deleteLater();
}

void MessageBar::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates, because the bar moves under the pointer and local ones would shift with
    // it.
    m_pressY = event->globalPosition().toPoint().y();
    m_restY = y();
    event->accept();
}

void MessageBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressY < 0)
        return;
    // Follows the finger downwards only: the bar can be swiped away, not dragged up.
    const int dy = qMax(0, event->globalPosition().toPoint().y() - m_pressY);
    move(x(), m_restY + dy);
}

void MessageBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressY < 0)
        return;
    const int dy = event->globalPosition().toPoint().y() - m_pressY;
    m_pressY = -1;
    // More than half the height counts as a swipe: a bar 52 high needs at least 27 pixels, and 26
    // sends it back.
    if (dy > height() / 2)
        dismiss();
    else
        move(x(), m_restY);
}

} // namespace velmo
