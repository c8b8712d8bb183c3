/*
 * Shows queued messages one after another at the bottom of the host. A new message starts at once
 * only when no bar is up; otherwise the dismissal of the current bar brings on the next.
 */
#include "MessageArea.h"

#include "MessageBar.h"

#include <QEvent>
#include <QWidget>

namespace velmo {
namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 720;
} // namespace

MessageArea::MessageArea(QWidget* host) : QObject(host), m_host(host)
{
    setObjectName(QStringLiteral("messageArea"));
    host->installEventFilter(this);
}

void MessageArea::show(const QString& text, bool dark)
{
    m_queue.append({text, dark});
    if (!m_current)
        showNext();
}

void MessageArea::showNext()
{
    if (m_queue.isEmpty())
        return;
    const auto [text, dark] = m_queue.takeFirst();
    m_current = new MessageBar(text, dark, m_host);
    connect(m_current, &MessageBar::dismissed, this, [this] {
        // Cleared by hand because the bar is deleted later: until then show() would find it set
        // and leave a new message waiting.
        m_current = nullptr;
        showNext();
    });
    place();
    m_current->show();
    m_current->raise();
}

void MessageArea::place()
{
    if (!m_current)
        return;
    // A host 1000 wide gives a bar of 720 at x 140; one 400 wide gives 368 at x 16.
    const int width = qMin(kMaxWidth, m_host->width() - 2 * kMargin);
    const int height = qMax(52, m_current->heightForWidth(width));
    m_current->setGeometry((m_host->width() - width) / 2, m_host->height() - kMargin - height, width, height);
}

bool MessageArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
