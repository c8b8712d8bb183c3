#pragma once

#include "MessageArea.h"
#include "Toast.h"
#include "context/UserMessages.h"

#include <QObject>

namespace velmo {

class AppContext;

// Toasts and the message bar over the interface the context shows. Held by the context as its
// UserMessages, so code without a screen (background cloud work) can still reach the message bar.
class Messenger final : public QObject, public UserMessages {
    Q_OBJECT
public:
    explicit Messenger(AppContext& ctx, QObject* parent = nullptr);

    // The message area of the shown interface, null while none is shown.
    MessageArea* messageArea() const;

    // Raises a toast over the window that holds `context` (a page, a dialog or any widget in them);
    // with no context, over the interface's window. Does nothing when there is no window at all.
    Toast* raiseToast(ToastKind kind, QWidget* context, const QString& text);

    void showToast(ToastKind kind, QWidget* context, const QString& text) override;
    void showMessageBar(const QString& text) override;

private:
    bool dark() const;

    AppContext& m_ctx;
};

} // namespace velmo
