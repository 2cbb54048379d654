// Wall-clock and monotonic time readings, the frame timer and the per-frame
// counter. All readings go through the current Clock (engine/core/Clock.h).
#pragma once

#include <cstdint>

namespace Gantry {

struct DateTime {
    int32_t kind;  // 1 local time, anything else UTC
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;
    int32_t month;  // 0 to 11
    int32_t yearsSince1900;
    int32_t dayOfWeek;  // 0 is Sunday
    int32_t dayOfYear;
    int32_t daylightSaving;
};

int64_t GetCurrentTime();
DateTime GetDateTime(int32_t kind);

double TicksToNanoseconds(uint64_t ticks);
float TicksToMicroseconds(uint64_t ticks);
float TickDifferenceToMilliseconds(uint64_t t1, uint64_t t0);
// The monotonic time of the first call, in microseconds.
uint64_t GetStartMicroseconds();
uint64_t MicrosecondsSinceStart();
// Forgets the recorded start, so the next reading starts again (for tests
// that switch clocks).
void ResetStartMicroseconds();
// Monotonic seconds, for frame timing.
double GetMediaTime();

class FrameTimer {
public:
    void Start();
    void Tick();

    double GetWindowLength() const { return window_; }
    double GetAccumulated() const { return accumulated_; }
    int32_t GetFrameCount() const { return frames_; }
    int32_t GetFramesInLastWindow() const { return framesInLastWindow_; }

private:
    double window_ = 1.0;
    double accumulated_ = 0.0;
    double start_ = 0.0;
    double last_ = 0.0;
    int32_t frames_ = 0;
    int32_t framesInLastWindow_ = 0;
};

class FrameCounter {
public:
    void Reset() { peak_ = -1; }
    int32_t GetPeak() const { return peak_; }
    void Record(int32_t value);
    void EndFrame();
    void AddExtra() { ++extra_; }

    int32_t GetPreviousCount() const { return previous_; }
    int32_t GetCurrentCount() const { return current_; }
    int32_t GetExtraCount() const { return extra_; }

private:
    int32_t peak_ = -1;
    int32_t previous_ = 0;
    int32_t current_ = 0;
    int32_t extra_ = 0;
};

}  // namespace Gantry
