/*
 * Converts readings of the current Clock into calendar parts, durations and frame statistics.
 * Elapsed time is measured from a start recorded at the first request, and media time is the raw
 * monotonic reading in seconds. FrameTimer builds on media time, while FrameCounter only counts
 * what it is told.
 */
#include "engine/core/Time.h"

#include <time.h>

#include "engine/core/Clock.h"

namespace Gantry {

namespace {

// Monotonic ticks are nanoseconds on Linux, so the time base is 1/1.
struct TimeBase {
    uint64_t numerator = 1;
    uint64_t denominator = 1;
};
const TimeBase kTimeBase;

bool g_startSet = false;
uint64_t g_startMicroseconds = 0;

}  // namespace

int64_t GetCurrentTime() {
    return GetClock().WallSeconds();
}

DateTime GetDateTime(int32_t kind) {
    time_t now = static_cast<time_t>(GetClock().WallSeconds());
    tm parts{};
    if (kind == 1)
        ::localtime_r(&now, &parts);
    else
        ::gmtime_r(&now, &parts);
    DateTime result;
    result.kind = kind;
    result.second = parts.tm_sec;
    result.minute = parts.tm_min;
    result.hour = parts.tm_hour;
    result.dayOfMonth = parts.tm_mday;
    result.month = parts.tm_mon;
    result.yearsSince1900 = parts.tm_year;
    result.dayOfWeek = parts.tm_wday;
    result.dayOfYear = parts.tm_yday;
    result.daylightSaving = parts.tm_isdst;
    return result;
}

double TicksToNanoseconds(uint64_t ticks) {
    return static_cast<double>(ticks) * static_cast<double>(kTimeBase.numerator) /
           static_cast<double>(kTimeBase.denominator);
}

float TicksToMicroseconds(uint64_t ticks) {
    // A float holds 24 significant bits, so above 16777216 microseconds, about 17 seconds, not
    // every whole microsecond can be told apart.
    return static_cast<float>(TicksToNanoseconds(ticks) / 1000.0);
}

float TickDifferenceToMilliseconds(uint64_t t1, uint64_t t0) {
    // Subtracting whole ticks first keeps short spans exact late in a run. t1 must not be earlier
    // than t0, or the unsigned difference wraps.
    return static_cast<float>(TicksToNanoseconds(t1 - t0) / 1000000.0);
}

uint64_t GetStartMicroseconds() {
    if (!g_startSet) {
        g_startMicroseconds = static_cast<uint64_t>(TicksToMicroseconds(GetClock().MonotonicTicks()));
        g_startSet = true;
    }
    return g_startMicroseconds;
}

// Readings in single precision, as the clock has always given them: steps of
// tens of milliseconds after a day of uptime.
uint64_t MicrosecondsSinceStart() {
    // The start must be read before now: the first call records it here, and a start later than
    // now would wrap the subtraction.
    const uint64_t start = GetStartMicroseconds();
    const uint64_t now = static_cast<uint64_t>(TicksToMicroseconds(GetClock().MonotonicTicks()));
    return now - start;
}

void ResetStartMicroseconds() {
    g_startSet = false;
    g_startMicroseconds = 0;
}

double GetMediaTime() {
    return TicksToNanoseconds(GetClock().MonotonicTicks()) / 1e9;
}

void FrameTimer::Start() {
    start_ = GetMediaTime();
}

void FrameTimer::Tick() {
    double now = GetMediaTime();
    last_ = now;
    accumulated_ += now - start_;
    if (accumulated_ > window_) {
        framesInLastWindow_ = frames_;
        frames_ = 0;
        // Carries the excess into the next window: 1.03 seconds leaves 0.03.
        accumulated_ -= window_;
    } else {
        ++frames_;
    }
}

void FrameCounter::Record(int32_t value) {
    ++current_;
    // The peak follows the largest value passed in, while current_ counts calls. EndFrame leaves
    // the peak alone; only Reset clears it.
    if (value > peak_) peak_ = value;
}

void FrameCounter::EndFrame() {
    previous_ = current_;
    current_ = 0;
    extra_ = 0;
}

}  // namespace Gantry
