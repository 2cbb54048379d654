/*
 * Keeps one process-wide clock pointer that starts at the built-in system clock and is never null,
 * so GetClock can dereference it unchecked.
 */
#include "engine/core/Clock.h"

#include <time.h>

namespace Gantry {

namespace {
SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;
}  // namespace

int64_t SystemClock::WallSeconds() {
    return static_cast<int64_t>(::time(nullptr));
}

uint64_t SystemClock::MonotonicTicks() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

Clock& GetClock() {
    return *g_clock;
}

Clock* SetClock(Clock* clock) {
    Clock* previous = g_clock;
    g_clock = clock ? clock : &g_systemClock;
    return previous;
}

}  // namespace Gantry
