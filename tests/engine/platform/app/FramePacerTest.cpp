// The windowed loop's pacing: a swap that returns at once must not leave the
// loop spinning, a swap that waited for the display adds no sleep, and a
// loop that fell behind does not race to catch up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/app/FramePacer.h"

namespace {

// Ticks in microseconds: a 60 Hz frame is 16666 ticks.
constexpr uint64_t kTicksPerSecond = 1000000;
constexpr uint64_t kFrame = kTicksPerSecond / 60;

TEST(FramePacer, SleepsTheRestOfEachFrame) {
    struct Case {
        const char* what;
        uint64_t frameWork;  // ticks each frame takes before the pacer is asked
        uint32_t sleepMs;    // from the second frame on
    };
    const Case cases[] = {
        {"a swap that does not wait", 0, 16},
        {"a quick frame", 5000, 11},
        {"a swap that waited for the display", kFrame, 0},
        {"a frame longer than its slot", 2 * kFrame, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gantry::FramePacer pacer(kTicksPerSecond, 60.0);
        uint64_t now = 1000;
        std::vector<uint32_t> sleeps;
        for (int frame = 0; frame < 5; ++frame) {
            now += c.frameWork;
            const uint32_t sleep = pacer.SleepAfterFrame(now);
            sleeps.push_back(sleep);
            now += static_cast<uint64_t>(sleep) * (kTicksPerSecond / 1000);
        }
        for (size_t i = 1; i < sleeps.size(); ++i) EXPECT_NEAR(sleeps[i], c.sleepMs, 1u) << "frame " << i;
    }
}

TEST(FramePacer, AStallDoesNotMakeTheNextFramesRush) {
    Gantry::FramePacer pacer(kTicksPerSecond, 60.0);
    uint64_t now = 0;
    pacer.SleepAfterFrame(now);
    now += 10 * kFrame;  // the window was dragged, say
    EXPECT_EQ(pacer.SleepAfterFrame(now), 0u);
    // The next instant frame waits a whole slot again instead of running at once.
    EXPECT_GE(pacer.SleepAfterFrame(now), 15u);
}

}  // namespace
