#pragma once

#include "AppPaths.h"
#include "Signals.h"
#include "core/Clock.h"

#include <QStringList>

#include <optional>

#include <memory>

class QThread;

namespace velmo {

class Preferences;
class EncryptedStore;
class LocalDatabase;

// The process-wide objects, created by the entry in a fixed order and destroyed in reverse.
// Screens receive the context (or the few services they use) when they are built; tests build a
// context over temporary folders and swap only what the test is not about.
class AppContext {
public:
    struct Options {
        std::unique_ptr<Clock> clock; // the system clock when null
        std::optional<AppPaths> paths; // the platform's folders when unset
        bool seedInBackground = true;  // tests may seed on the calling thread
    };

    // Runs the start-up steps that build the services. A failure to find the data folder yields
    // the failure; problems worth telling the user (unreadable settings) are in notices().
    static Result<std::unique_ptr<AppContext>> create(Options options);
    ~AppContext();

    Clock& clock() { return *m_clock; }
    Preferences& prefs() { return *m_prefs; }
    EncryptedStore& encrypted() { return *m_encrypted; }
    LocalDatabase& db() { return *m_db; }
    Signals& broadcasts() { return m_signals; }
    const AppPaths& paths() const { return m_paths; }

    // Start-up's reads for the alarm: the chosen sound file (empty when none) and its volume.
    const QString& alarmPath() const { return m_alarmPath; }
    double alarmVolume() const { return m_alarmVolume; }

    // Messages for the user that start-up collected; each is shown once.
    QStringList takeNotices() { return std::exchange(m_notices, {}); }

    // Waits for the seed worker (tests; the program never needs to).
    void waitForSeeding();

private:
    AppContext() = default;

    std::unique_ptr<Clock> m_clock;
    AppPaths m_paths;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<EncryptedStore> m_encrypted;
    std::unique_ptr<LocalDatabase> m_db;
    Signals m_signals;
    std::unique_ptr<QThread> m_seeder;
    QString m_alarmPath;
    double m_alarmVolume = 1.0;
    QStringList m_notices;
};

} // namespace velmo
