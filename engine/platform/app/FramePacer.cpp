#include "engine/platform/app/FramePacer.h"

namespace Gantry {

namespace {
constexpr uint64_t kMillisecondsPerSecond = 1000;
}

FramePacer::FramePacer(uint64_t ticksPerSecond, double framesPerSecond)
    : ticksPerSecond_(ticksPerSecond > 0 ? ticksPerSecond : 1),
      frameTicks_(framesPerSecond > 0.0
                      ? static_cast<uint64_t>(static_cast<double>(ticksPerSecond_) / framesPerSecond)
                      : 0) {}

uint32_t FramePacer::SleepAfterFrame(uint64_t now) {
    if (!started_) {
        started_ = true;
        nextFrame_ = now;
    }
    nextFrame_ += frameTicks_;
    if (nextFrame_ <= now) {
        nextFrame_ = now;
        return 0;
    }
    // Whole milliseconds, rounded down: waking a little early only shortens
    // the next sleep, waking late would drop a frame.
    return static_cast<uint32_t>((nextFrame_ - now) * kMillisecondsPerSecond / ticksPerSecond_);
}

}  // namespace Gantry
