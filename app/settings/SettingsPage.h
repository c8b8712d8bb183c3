#pragma once

#include "LoginStart.h"
#include "SettingsOperations.h"
#include "shell/ShellPage.h"

#include <functional>

class QLabel;
class QTimer;

namespace velmo {

class ColorDialog;
class SettingsRow;

// The desk's appearance and sound panel: theme, theme colour, the alarm sound, its volume and a
// switch that silences it, the home screen's background picture and its opacity, the update
// check, the start at login and the version. Built anew each time it is opened; every choice goes straight to the
// settings operations.
class SettingsPage final : public ShellPage {
    Q_OBJECT
public:
    // Where the version text comes from: empty while it is not known. The platform's application
    // information when none is given.
    using VersionSource = std::function<QString()>;
    // What "Update App" starts, given the page; none: the check is not available in this build.
    using UpdateCheck = std::function<void(QWidget* page)>;

    explicit SettingsPage(
        AppContext& ctx, QWidget* parent = nullptr, VersionSource version = {}, UpdateCheck updateCheck = {});

    // The rows in order: theme, colour, alarm, set background, remove background, stop alarm,
    // alarm volume, background opacity, update check, start at login.
    const QList<SettingsRow*>& rows() const { return m_rows; }
    SettingsRow* row(const QString& objectName) const;
    bool darkTheme() const { return m_dark; }
    QString versionText() const;
    // The logo behind the list; shown in the dark theme only.
    QLabel* logo() const { return m_logo; }

    void toggleTheme();
    ColorDialog* openColorDialog();
    void pickAlarmSound();
    void pickBackground();
    void removeBackground();
    void checkForUpdate();
    // Turns the start at login on when it is off, else off.
    void toggleLoginStart();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsRow* addRow(const char* objectName, SettingsRow* row);
    void showOutcome(const Outcome& outcome);
    void readVersion();

    SettingsOperations m_ops;
    LoginStart m_loginStart;
    VersionSource m_version;
    UpdateCheck m_updateCheck;
    bool m_dark;
    QList<SettingsRow*> m_rows;
    QLabel* m_logo;
    QLabel* m_versionText;
    QTimer* m_versionPoll;
};

} // namespace velmo
