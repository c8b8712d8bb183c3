/*
 * Words the refusal for a name that is taken.
 */
#include "UniqueName.h"

namespace velmo {

QString alreadyTakenMessage(const QString& name) { return name + QStringLiteral(" is already taken"); }

} // namespace velmo
