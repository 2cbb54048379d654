// A clock that only moves when a test moves it. Install it with
// ScopedManualClock so the system clock comes back at the end of the test.
#pragma once

#include <cstdint>

#include "engine/core/Clock.h"

namespace Gantry::Testing {

class ManualClock : public Clock {
public:
    int64_t WallSeconds() override { return wallSeconds; }
    uint64_t MonotonicTicks() override { return ticks; }

    // Moves both clocks; the wall clock keeps the sub-second remainder.
    void AdvanceSeconds(double seconds) {
        uint64_t ns = static_cast<uint64_t>(seconds * 1e9 + 0.5);
        ticks += ns;
        wallNanoseconds += ns;
        wallSeconds += static_cast<int64_t>(wallNanoseconds / 1000000000ull);
        wallNanoseconds %= 1000000000ull;
    }

    int64_t wallSeconds = 1700000000;  // 2023-11-14 22:13:20 UTC
    uint64_t wallNanoseconds = 0;
    uint64_t ticks = 1000000000ull;
};

class ScopedManualClock : public ManualClock {
public:
    ScopedManualClock() : previous_(SetClock(this)) {}
    ~ScopedManualClock() override { SetClock(previous_); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace Gantry::Testing
