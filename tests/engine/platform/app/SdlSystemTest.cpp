#include "engine/platform/app/SdlSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/platform/os/DeviceInfo.h"

namespace {

TEST(SdlSystem, TabletAnswerWaitsForTheDisplay) {
    Gantry::ResetDeviceAnswersForTesting();
    Gantry::InstallSdlSystem();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no real display in tests
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(Gantry::IsTabletDevice());  // not known yet, so not kept
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    const bool expected = std::min(bounds.w, bounds.h) >= 768;
    EXPECT_EQ(Gantry::IsTabletDevice(), expected);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(Gantry::IsTabletDevice(), expected);  // kept once answered
    Gantry::ResetDeviceAnswersForTesting();
}

}  // namespace
