#pragma once

#include "context/UserMessages.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QVariantAnimation;

namespace velmo {

// "error", "success" or "info": the kind as tests and tools name it.
QString toastKindName(ToastKind kind);
// The colour of the kind's run-down bar and icon.
QColor toastKindColor(ToastKind kind);

// A short message drawn above the window (and above any open dialog) at one of its corners.
// It slides in from the left, runs a bar down over its display time and then dismisses itself;
// its close button dismisses it at once. It is a frameless window of its own, so it never
// takes focus from the dialog beneath it. Created and placed by ToastLayer.
class Toast final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 5000;
    static constexpr int kSlideMs = 600;
    static constexpr int kWidth = 380;

    // `dark` picks the panel's background, read when the toast is raised.
    Toast(ToastKind kind, const QString& text, bool dark, QWidget* parentWindow);

    ToastKind kind() const { return m_kind; }
    QString text() const;
    QColor background() const { return m_background; }
    bool isDismissed() const { return m_dismissed; }

    // Shows the toast and starts its slide-in and its display time.
    void start();
    // Hides the toast for good; it deletes itself later.
    void dismiss();

signals:
    void dismissed(velmo::Toast* toast);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Paints the panel's rounded background.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMask();

    ToastKind m_kind;
    QColor m_background;
    QWidget* m_panel;
    QLabel* m_text;
    QToolButton* m_close;
    QProgressBar* m_progress;
    QVariantAnimation* m_countdown;
    QVariantAnimation* m_slide;
    bool m_dismissed = false;
};

} // namespace velmo
