/*
 * Keeps the two preferences that say a console list was uploaded and for whom. Asking whether it
 * was uploaded first settles a mark without an owner, so the question itself can change the
 * preferences.
 */
#include "ConsoleUploadMark.h"

#include "Preferences.h"

namespace velmo {

void settleUntiedConsoleUpload(Preferences& prefs, const QString& uid)
{
    if (!prefs.get(pref::uploadedConsole, false) || prefs.get(pref::uploadedConsoleUid).has_value())
        return;
    if (uid.isEmpty())
        prefs.set(pref::uploadedConsole, false);
    else
        prefs.set(pref::uploadedConsoleUid, uid);
}

bool consoleListUploaded(Preferences& prefs, const AccountProvider& account)
{
    const Result<QString> uid = account.currentUid();
    if (!uid)
        return false;
    settleUntiedConsoleUpload(prefs, *uid);
    return prefs.get(pref::uploadedConsole, false) && prefs.get(pref::uploadedConsoleUid, QString()) == *uid;
}

void markConsoleListUploaded(Preferences& prefs, const QString& uid)
{
    // The owner goes in first, so the flag does not turn true while no owner is stored.
    prefs.set(pref::uploadedConsoleUid, uid);
    prefs.set(pref::uploadedConsole, true);
}

} // namespace velmo
