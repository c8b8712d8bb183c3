#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace velmo {

// The bar at the bottom of the window for problems that background work reports (no network...).
// Shows its text centred for a few seconds; the red close icon, or a swipe downwards, dismisses it.
// Created and placed by MessageArea.
class MessageBar final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 4000;

    MessageBar(const QString& text, bool dark, QWidget* parent);
    QString text() const;
    void dismiss();

signals:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_edge;
    QLabel* m_text;
    QToolButton* m_close;
    int m_pressY = -1;
    int m_restY = 0;
    bool m_dismissed = false;
};

} // namespace velmo
