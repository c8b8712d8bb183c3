#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

namespace velmo {

class Theme;

// A small turning arc that says "working"; it turns only while shown.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QColor color, int size = 22, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QTimer* m_timer;
    int m_angle = 0;
};

// A field of the account pages: its caption, the line to type in (for a password: hidden behind "•"
// with an eye button that shows it), and the error text under it.
class AuthField final : public QWidget {
    Q_OBJECT
public:
    AuthField(const QString& caption, const QString& objectName, bool secret, const Theme& theme,
              QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* eye() const { return m_eye; }
    QString text() const { return m_edit->text(); }
    void setError(const QString& text);
    QString error() const;

private:
    QLineEdit* m_edit;
    QToolButton* m_eye = nullptr;
    QLabel* m_error;
};

// The page's main button: its text, or a spinner and no presses while busy.
class BusyButton final : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& text, const QString& objectName, const Theme& theme, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // Whether presses are allowed apart from being busy (the sign-up page's terms box).
    void setAllowed(bool allowed);

private:
    void refresh();

    QString m_text;
    Spinner* m_spinner;
    bool m_busy = false;
    bool m_allowed = true;
};

// A text button drawn as a link; `underlined` for "Forgot Password?".
QPushButton* makeTextButton(const QString& text, const QString& objectName, const Theme& theme, bool underlined,
                            QWidget* parent);

} // namespace velmo
