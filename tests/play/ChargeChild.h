#pragma once

#include <QStringList>

namespace velmo::test {

// The child side of the crash test: runs charges on the database in the given folder and reports
// each committed one on standard output ("charged <id> <amount>"). Arguments after the flag: the
// folder and the number of plays (0: until killed).
inline constexpr const char kChargeChildFlag[] = "--charge-child";
int runChargeChild(const QStringList& arguments);

} // namespace velmo::test
