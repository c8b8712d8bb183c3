#pragma once

#include "core/Outcome.h"

#include <QString>

namespace velmo {

// "Start when I log in": the user's XDG autostart entry for the program
// ($XDG_CONFIG_HOME/autostart/velmo-core.desktop), which the desktop reads at login. The entry is
// the setting: there is none until the user turns it on, and turning it off removes it.
class LoginStart {
public:
    // `configHome`: the user's configuration folder; empty: the platform's ($XDG_CONFIG_HOME, else
    // ~/.config). `program`: the program the entry starts; empty: this one (by its name when it is
    // the one on the search path, as installed, else by its full path).
    explicit LoginStart(QString configHome = {}, QString program = {});

    QString entryPath() const;
    // Whether the desktop will start the program at login: the entry is there and not switched off
    // (Hidden=true or X-GNOME-Autostart-enabled=false, as desktop settings panels write).
    bool enabled() const;
    // Writes or removes the entry; the outcome is the toast to show.
    Outcome setEnabled(bool on) const;

    // The command line of the entry's Exec key for `program`, quoted as desktop entries require.
    static QString execValue(const QString& program);

private:
    QString m_configHome;
    QString m_program;
};

} // namespace velmo
