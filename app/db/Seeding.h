#pragma once

#include "core/Result.h"

#include <QString>

namespace velmo {

class LocalDatabase;
class Clock;

// Inserts the seed console type, customer and attendant (id -1 each), skipping any that exist.
// Stops at the first failure.
Status seedDatabase(LocalDatabase& db, const Clock& clock);

} // namespace velmo
