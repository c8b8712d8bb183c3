/*
 * Chooses the package set by comparing the signed-in account's uid with a given one; a failed uid
 * lookup is passed on, not taken as Default.
 */
#include "PackageSet.h"

#include "BuildSettings.h"

namespace velmo {

Result<PackageSet> packageSetFor(const AccountProvider& account, const QString& specialUid)
{
    const Result<QString> uid = account.currentUid();
    if (!uid)
        return Result<PackageSet>::failure(uid.error());
    return *uid == specialUid ? PackageSet::Alternate : PackageSet::Default;
}

QString specialAccountUid() { return QString::fromLatin1(build::kSpecialAccountUid); }

} // namespace velmo
