/*
 * Keeps two stacks of toasts for a window and places them in screen coordinates. raise() files a
 * new toast and reflow() positions it before it starts; its dismissed() signal returns through
 * forget(), which closes the gap. The event filter re-stacks when the window changes, and hands a
 * dialog's toasts to the window when that dialog hides, since they would otherwise be deleted with
 * it.
 */
#include "ToastLayer.h"

#include <QEvent>

namespace velmo {
namespace {
const QString kLayerName = QStringLiteral("toastLayer");
}

ToastLayer::ToastLayer(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(kLayerName);
    window->installEventFilter(this);
}

ToastLayer* ToastLayer::of(QWidget* window)
{
    if (auto* layer = window->findChild<ToastLayer*>(kLayerName, Qt::FindDirectChildrenOnly))
        return layer;
    return new ToastLayer(window);
}

Toast* ToastLayer::raise(ToastKind kind, const QString& text, bool dark, QWidget* modalDialog)
{
    QWidget* owner = modalDialog ? modalDialog : m_window;
    auto* toast = new Toast(kind, text, dark, owner);
    if (owner != m_window)
        owner->installEventFilter(this);
    (kind == ToastKind::Error ? m_top : m_bottom).append(toast);
    connect(toast, &Toast::dismissed, this, &ToastLayer::forget);
    reflow();
    toast->start();
    return toast;
}

QList<Toast*> ToastLayer::toasts() const
{
    QList<Toast*> all;
    for (const auto& list : {m_top, m_bottom})
        for (const auto& t : list)
            if (t && !t->isDismissed())
                all << t;
    return all;
}

void ToastLayer::forget(Toast* toast)
{
    m_top.removeAll(toast);
    m_bottom.removeAll(toast);
    reflow();
}

void ToastLayer::reflow()
{
    // A toast destroyed along with its owner leaves a null pointer here, which the loops below
    // would dereference.
    m_top.removeAll(nullptr);
    m_bottom.removeAll(nullptr);
    const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
    const int left = origin.x() + kMargin;
    int y = origin.y() + kMargin;
    for (const auto& t : std::as_const(m_top)) {
        t->move(left, y);
        y += t->height() + kGap;
    }
    // Stacks upwards: with the bottom limit at 884, a 70-high toast goes to 814 and the next one
    // must end at 804.
    y = origin.y() + m_window->height() - kMargin;
    for (const auto& t : std::as_const(m_bottom)) {
        y -= t->height();
        t->move(left, y);
        y -= kGap;
    }
}

void ToastLayer::returnToWindow(QObject* dialog)
{
    for (const auto& list : {m_top, m_bottom}) {
        for (const auto& t : list) {
            if (!t || t->parent() != dialog)
                continue;
            const QPoint at = t->pos();
            // Passing the flags keeps the toast a window of its own. setParent() also hides and
            // repositions it, hence the saved position and the show().
            t->setParent(m_window, t->windowFlags());
            t->move(at);
            if (!t->isDismissed())
                t->show();
        }
    }
    dialog->removeEventFilter(this);
}

bool ToastLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
            reflow();
    } else if (event->type() == QEvent::Hide) {
        // The dialog that held toasts closes (and is usually deleted next): its toasts stay up.
        returnToWindow(watched);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
