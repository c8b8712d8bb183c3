#pragma once

#include <QWidget>

class QPushButton;
class QSlider;
class QLabel;

namespace velmo {

// One line of the settings list: a bold title over a description on the left and, on the right,
// either one action button or a slider from 0 to 1 with its value beside it.
class SettingsRow final : public QWidget {
    Q_OBJECT
public:
    // A row with a button; an empty description leaves the description line out.
    SettingsRow(const QString& title, const QString& description, const QString& buttonText, QWidget* parent = nullptr);
    // A row with a slider standing at `value` (0 to 1).
    SettingsRow(const QString& title, const QString& description, double value, QWidget* parent = nullptr);

    QString title() const;
    QPushButton* button() const { return m_button; }
    QSlider* slider() const { return m_slider; }
    // The slider's value, 0 to 1; what it shows while it is dragged.
    double value() const;

signals:
    void triggered();
    // The slider was let go (or moved by the keyboard) at `value`.
    void valueSet(double value);

private:
    QWidget* texts(const QString& title, const QString& description);

    QLabel* m_title = nullptr;
    QPushButton* m_button = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
};

} // namespace velmo
