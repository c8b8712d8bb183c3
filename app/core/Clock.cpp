/*
 * Reads the system clock and cuts its time since the epoch to whole microseconds.
 */
#include "Clock.h"

#include <chrono>

namespace velmo {

DateTime SystemClock::now() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::fromMicroseconds(std::chrono::duration_cast<Micros>(since).count());
}

} // namespace velmo
