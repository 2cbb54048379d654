/*
 * Checks the tablet answer that SDL supplies to the device queries, first from the display and
 * then from an open window. A shorter side of at least 768 makes a tablet. The answer is kept once
 * known, so each test resets it before asking and again at the end.
 */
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
    // The first question only means something while video is still down, so an earlier test must
    // not leave it running.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(Gantry::IsTabletDevice());  // not known yet, so not kept
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    const bool expected = std::min(bounds.w, bounds.h) >= 768;
    EXPECT_EQ(Gantry::IsTabletDevice(), expected);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Video is shut down again here, so this answer can only come from the kept one.
    EXPECT_EQ(Gantry::IsTabletDevice(), expected);  // kept once answered
    Gantry::ResetDeviceAnswersForTesting();
}

// With the game's window open the window is the screen: a phone-shaped
// window is a phone whatever monitor it stands on.
TEST(SdlSystem, TheOpenWindowIsTheScreen) {
    Gantry::ResetDeviceAnswersForTesting();
    Gantry::InstallSdlSystem();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    struct Case {
        int width, height;
        bool tablet;
    };
    // The shorter sides are 640 and 768, one below the limit and one exactly on it.
    for (const Case& c : {Case{960, 640, false}, Case{1024, 768, true}}) {
        // Without this the second window would get the first one's kept answer.
        Gantry::ResetDeviceAnswersForTesting();
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, c.width, c.height, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
        EXPECT_EQ(Gantry::IsTabletDevice(), c.tablet) << c.width << "x" << c.height;
        // The context is released before it and its window are destroyed.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
    Gantry::ResetDeviceAnswersForTesting();
}

}  // namespace
