#pragma once

#include "DateTime.h"

namespace velmo {

// Where "now" comes from. The program uses the system clock; tests set and advance their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

// A clock that stands still until it is set or advanced.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start) : m_now(start) {}
    DateTime now() const override { return m_now; }
    void set(DateTime t) { m_now = t; }
    void advance(Micros d) { m_now = m_now + d; }

private:
    DateTime m_now;
};

} // namespace velmo
