#pragma once

#include "Toast.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace velmo {

// Places the toasts of one window: errors stacked from its top-left corner downwards, successes
// and notices stacked from its bottom-left corner upwards. Toasts follow the window when it moves
// or is resized, and close ranks when one goes away. Lives as a child of the window it serves.
class ToastLayer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    static constexpr int kGap = 10;

    // The layer of `window`, created on first use.
    static ToastLayer* of(QWidget* window);

    // Raises a toast over the window. When `modalDialog` is given (the dialog in front, which
    // blocks input to the window) the toast belongs to the dialog while it is shown, so its close
    // button stays usable; it moves back to the window when the dialog goes away.
    Toast* raise(ToastKind kind, const QString& text, bool dark, QWidget* modalDialog = nullptr);

    // The toasts being shown, oldest first.
    QList<Toast*> toasts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToastLayer(QWidget* window);
    void forget(Toast* toast);
    void reflow();
    void returnToWindow(QObject* dialog);

    QWidget* m_window;
    QList<QPointer<Toast>> m_top;
    QList<QPointer<Toast>> m_bottom;
};

} // namespace velmo
