#pragma once

#include <QString>

class QWidget;

namespace velmo {

enum class ToastKind { Error, Success, Info };

// Tells the user something without a dialog: a toast over a screen or dialog, or the message bar of
// the window. The context holds one; code with no screen of its own (background work) reaches the
// user through it.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    // Raises a toast over the window that holds `context` (null: the program window).
    virtual void showToast(ToastKind kind, QWidget* context, const QString& text) = 0;
    // Raises the message bar; dropped while no interface is shown.
    virtual void showMessageBar(const QString& text) = 0;
};

} // namespace velmo
