// Keeps a windowed frame loop at its frame rate. A swap interval of 1 should
// make the swap wait for the display, but many drivers return at once (no
// compositor, a hidden window, software GL), and the loop then spins a whole
// core. The pacer measures each frame and says how long to sleep until the
// next one is due; a swap that did wait leaves nothing to sleep.
#pragma once

#include <cstdint>

namespace Gantry {

class FramePacer {
public:
    // Ticks per second of the clock the caller reads, and frames per second.
    FramePacer(uint64_t ticksPerSecond, double framesPerSecond);

    // After a frame, at tick `now`: the milliseconds to sleep before the
    // next frame. A loop that fell behind starts again from now, so it
    // never races to catch up.
    uint32_t SleepAfterFrame(uint64_t now);

    uint64_t GetFrameTicks() const { return frameTicks_; }

private:
    uint64_t ticksPerSecond_;
    uint64_t frameTicks_;
    uint64_t nextFrame_ = 0;
    bool started_ = false;
};

}  // namespace Gantry
