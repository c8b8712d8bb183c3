#pragma once

#include "core/AccountProvider.h"
#include "core/Result.h"

#include <QString>

namespace velmo {

// Which durations the four fixed price packages stand for: 2, 3, 4 and 5 hours in the default set,
// 3, 5, 10 and 24 hours in the alternate set of the one hub account configured for it.
enum class PackageSet { Default, Alternate };

// The alternate set when the signed-in account's uid equals `specialUid`, else the default set.
// Fails ("User signed out") with nobody signed in.
Result<PackageSet> packageSetFor(const AccountProvider& account, const QString& specialUid);

// The special account uid of this build.
QString specialAccountUid();

} // namespace velmo
