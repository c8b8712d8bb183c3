#pragma once

#include <QWidget>

class QPushButton;

namespace velmo {

// One line of a settings page: a bold title over a description on the left, one action button on
// the right. Shared with the settings page.
class SettingRow final : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& title, const QString& description, const QString& buttonText, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

signals:
    void triggered();

private:
    QPushButton* m_button;
};

} // namespace velmo
