#pragma once

#include <QString>

namespace velmo {

// The owner's files (settings with the PIN's hash, the database, its backups) are for the account
// that runs the desk alone: the group and others get no rights (folders 0700, files 0600); the
// owner's own rights are left as they are.

// Creates the folder (and its parents) when missing and makes it private. False when it cannot be
// created or its permissions cannot be set.
bool makePrivateFolder(const QString& path);
// Makes an existing file private; a missing file is left alone. False when permissions cannot be set.
bool makePrivateFile(const QString& path);
// Makes a folder and every file directly inside it private, when the folder exists.
void makePrivateTree(const QString& folder);

} // namespace velmo
