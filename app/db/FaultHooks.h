#pragma once

struct sqlite3;
struct sqlite3_stmt;

namespace velmo::sql::faults {

// Faults a test can make the database meet, built into test builds only: the program itself has
// none of this (its build leaves FaultHooks.cpp out and never calls the hooks).

// The next `count` selects run on the calling thread fail as a read from a failing disk does
// ("disk I/O error"), once each.
void failNextSelects(int count = 1);
// While on, every write to a database file, its journal or its log fails as on a full disk
// ("database or disk is full"); reading still works. Applies to connections opened from the first
// call on.
void setDiskFull(bool full);
// The process kills itself (SIGKILL: as a killed program or a power cut leaves it) just before its
// `count`-th write to a database file, its journal or its log from this call on; 0 never does. The
// writes are counted either way (writesSoFar). Applies to connections opened from the first call on.
void killBeforeWrite(int count);
int writesSoFar();

// For the connection: whether this step of `statement` is to fail; then lastErrorOf() tells why.
bool failsStep(sqlite3_stmt* statement);
// The failure text of the last failed step on `db` on this thread, or null when it was no fault.
const char* lastErrorOf(sqlite3* db);

} // namespace velmo::sql::faults
