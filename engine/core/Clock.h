// The engine's view of time. Everything that reads the wall clock or the
// monotonic clock goes through the current Clock, so tests can install a
// manual one and step time without sleeping.
#pragma once

#include <cstdint>

namespace Gantry {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970, UTC.
    virtual int64_t WallSeconds() = 0;
    // Monotonic ticks; on Linux a tick is one nanosecond (time base 1/1).
    virtual uint64_t MonotonicTicks() = 0;
};

class SystemClock : public Clock {
public:
    int64_t WallSeconds() override;
    uint64_t MonotonicTicks() override;
};

Clock& GetClock();
// Installs a clock (null puts the system clock back) and returns the previous one.
Clock* SetClock(Clock* clock);

}  // namespace Gantry
