#pragma once

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo {

// A modal dialog drawn as a card in the middle of a barrier that covers the whole program window.
// A click on the barrier (or Escape) closes a dismissible dialog without any of its actions; a
// dialog that must be answered ignores both and closes only through its own buttons.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    BarrierDialog(QWidget* parent, const QString& title, bool dismissible = true);

    bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // True when the last close came from a click outside the card (or Escape).
    bool dismissedOutside() const { return m_dismissedOutside; }
    void setBarrierColor(const QColor& color);

    QFrame* card() const { return m_card; }
    QLabel* titleLabel() const { return m_title; }
    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* buttonRow() const { return m_buttons; }
    // A text button in the button row; never a default button, so Enter confirms only where a
    // dialog says so.
    QPushButton* addButton(const QString& objectName, const QString& text, bool bold = false);

    // Closes the dialog by its own decision (a button), dismissible or not.
    void finish(int result);

    // Shows the dialog (modal, with open()) over the window that holds its parent; open() does the same.
    void present() { open(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void open() override;
    void reject() override;

private:
    void coverWindow();
    void dismissOutside();

    bool m_dismissible;
    bool m_dismissedOutside = false;
    bool m_closing = false;
    bool m_seeThrough = true; // false: the backdrop is painted opaque
    QColor m_barrier;
    QFrame* m_card;
    QLabel* m_title;
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
};

} // namespace velmo
