#pragma once

#include "core/Result.h"

#include <QString>

namespace velmo {

// Where the program keeps its files.
struct AppPaths {
    QString dataDir;   // the application data folder; holds db.sqlite
    QString configDir; // holds the preferences file

    QString databasePath() const;
    QString preferencesPath() const;

    // The platform's folders for this user and program.
    static Result<AppPaths> standard();
    // Makes both folders, and the files directly in them, readable by this account only.
    void makePrivate() const;
};

// Earlier installations kept the database beside the data folder, in a file named after the folder
// followed by a backslash and "db.sqlite". Moves such a file (with its journal files) into the data
// folder, once: only when nothing is at the new place yet. Returns a problem text, empty when fine.
QString moveLegacyDatabase(const AppPaths& paths);

} // namespace velmo
