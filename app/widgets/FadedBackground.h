#pragma once

#include <QLabel>

namespace velmo {

class Preferences;

// The faint picture some pages draw behind their content in the dark theme: the owner's chosen home
// background when that file exists, else one of the built-in backgrounds at random. Empty and
// hidden in the light theme. The page keeps it under its content and as large as itself.
class FadedBackground final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kBuiltInBackgrounds = 6;
    static constexpr double kOpacity = 0.1;

    explicit FadedBackground(QWidget* parent = nullptr);
    // Chooses the picture again from the preferences.
    void choose(const Preferences& prefs);
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace velmo
