#include "Messenger.h"

#include "MessageArea.h"
#include "ToastLayer.h"
#include "prefs/Preferences.h"

#include <QApplication>

namespace velmo {
namespace {
// The outermost window: dialogs are windows of their own, but their toasts belong to the main
// window they were opened from.
QWidget* outerWindow(QWidget* w)
{
    QWidget* top = w->window();
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}
} // namespace

Messenger::Messenger(const Preferences& prefs, QObject* parent) : QObject(parent), m_prefs(prefs) {}

void Messenger::attach(QWidget* window, MessageArea* area)
{
    m_window = window;
    m_area = area;
}

bool Messenger::dark() const { return m_prefs.get(pref::darkModeEnable, true); }

Toast* Messenger::showToast(ToastKind kind, QWidget* context, const QString& text)
{
    QWidget* window = context ? outerWindow(context) : (m_window ? outerWindow(m_window) : nullptr);
    if (!window)
        return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (modal == window || outerWindow(modal) != window))
        modal = nullptr;
    return ToastLayer::of(window)->raise(kind, text, dark(), modal);
}

void Messenger::showMessageBar(const QString& text)
{
    if (m_area)
        m_area->show(text, dark());
}

} // namespace velmo
