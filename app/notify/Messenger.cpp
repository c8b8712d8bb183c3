/*
 * Routes messages to the interface on screen: toasts go to the layer of an outermost window, bar
 * messages to the message area under the interface root. Both look up their target at call time,
 * so nothing here goes stale when the interface changes.
 */
#include "Messenger.h"

#include "MessageArea.h"
#include "ToastLayer.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"

#include <QApplication>

namespace velmo {
namespace {
// The outermost window: dialogs are windows of their own, but their toasts belong to the main
// window they were opened from.
QWidget* outerWindow(QWidget* w)
{
    QWidget* top = w->window();
    // A dialog opened from another dialog takes two steps up to reach the main window.
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}
} // namespace

Messenger::Messenger(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {}

MessageArea* Messenger::messageArea() const
{
    QWidget* root = m_ctx.interfaceRoot();
    // Only direct children count, so an area nested deeper in the interface is not picked up.
    return root ? root->findChild<MessageArea*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool Messenger::dark() const { return m_ctx.prefs().get(pref::darkModeEnable, true); }

Toast* Messenger::raiseToast(ToastKind kind, QWidget* context, const QString& text)
{
    QWidget* root = m_ctx.interfaceRoot();
    QWidget* window = context ? outerWindow(context) : (root ? outerWindow(root) : nullptr);
    if (!window)
        return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    // The modal is passed on only when it is a separate window opened from the target one; a modal
    // of another window is ignored.
    if (modal && (modal == window || outerWindow(modal) != window))
        modal = nullptr;
    return ToastLayer::of(window)->raise(kind, text, dark(), modal);
}

void Messenger::showToast(ToastKind kind, QWidget* context, const QString& text)
{
    (void)raiseToast(kind, context, text);
}

void Messenger::showMessageBar(const QString& text)
{
    // With no interface shown, the message is dropped, not kept for later.
    if (MessageArea* area = messageArea())
        area->show(text, dark());
}

} // namespace velmo
