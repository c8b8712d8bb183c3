#include "Credentials.h"

#include "PasswordEncoding.h"
#include "Preferences.h"

namespace velmo {

Credentials Credentials::read(const Preferences& prefs)
{
    return Credentials(prefs.get(pref::adminPin), prefs.get(pref::pin));
}

bool Credentials::acceptsAdmin(const QString& typed) const { return checkPassword(typed.trimmed(), m_adminPin); }

bool Credentials::acceptsAttendantOrAdmin(const QString& typed) const
{
    return checkPassword(typed.trimmed(), m_attendantPin) || acceptsAdmin(typed);
}

} // namespace velmo
