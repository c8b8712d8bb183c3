#pragma once

#include <QStringList>

namespace velmo::test {

// The child side of the crash test: runs charges on the database in the given folder and reports
// each committed one on standard output ("charged <id> <amount>"). Arguments after the flag: the
// folder and the number of plays (0: until killed).
inline constexpr const char kChargeChildFlag[] = "--charge-child";
int runChargeChild(const QStringList& arguments);

// The child side of the restart test: starts "the program" on the database in the given folder at
// a moment after every play there has ended, and charges the time-up of every running play whose
// real end has passed, as the home screen does at start ("charged <id> <amount>" for each).
inline constexpr const char kStartChildFlag[] = "--start-child";
int runStartChild(const QStringList& arguments);

} // namespace velmo::test
