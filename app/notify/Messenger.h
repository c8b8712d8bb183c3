#pragma once

#include "MessageArea.h"
#include "Toast.h"

#include <QObject>
#include <QPointer>

namespace velmo {

class Preferences;

// Tells the user something without a dialog: toasts over a screen or dialog, and the message bar
// of the app root. Owned by AppContext; the app root attaches its window and message area when it
// is built, so code without a screen (background cloud work) can still reach the message bar.
class Messenger final : public QObject {
    Q_OBJECT
public:
    explicit Messenger(const Preferences& prefs, QObject* parent = nullptr);

    void attach(QWidget* window, MessageArea* area);
    MessageArea* messageArea() const { return m_area; }

    // Raises a toast over the window that holds `context` (a page, a dialog or any widget in them);
    // with no context, over the app root's window. Does nothing when there is no window at all.
    Toast* showToast(ToastKind kind, QWidget* context, const QString& text);
    // Raises the message bar; dropped while no app root is shown.
    void showMessageBar(const QString& text);

private:
    bool dark() const;

    const Preferences& m_prefs;
    QPointer<QWidget> m_window;
    QPointer<MessageArea> m_area;
};

} // namespace velmo
