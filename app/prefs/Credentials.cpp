#include "Credentials.h"

#include "PasswordEncoding.h"
#include "Preferences.h"

namespace velmo {

Credentials Credentials::read(const Preferences& prefs)
{
    return Credentials(prefs.get(pref::adminPin), prefs.get(pref::pin));
}

bool Credentials::acceptsAdmin(const QString& typed, bool trim) const
{
    return checkPassword(trim ? typed.trimmed() : typed, m_adminPin);
}

bool Credentials::acceptsAttendantOrAdmin(const QString& typed, bool trim) const
{
    return checkPassword(trim ? typed.trimmed() : typed, m_attendantPin) || acceptsAdmin(typed, trim);
}

} // namespace velmo
