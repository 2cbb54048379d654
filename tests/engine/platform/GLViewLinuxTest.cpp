#include "engine/platform/GLView_Linux.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Debug.h"

namespace {

std::string g_printed;
void Capture(const char* text) {
    g_printed += text;
}

// An OpenGL ES context cannot be forward compatible: the driver refuses it,
// so the window opens and its context does not.
TEST(GLViewLinux, AContextThatCannotBeCreatedIsNamedInTheLog) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The driver stays loaded past the window: unloaded, the leak checker
    // could no longer tell its blocks from ours.
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG), 0);
    g_printed.clear();
    Gantry::DebugSink previous = Gantry::SetDebugSink(&Capture);
    bool created = false;
    std::string error;
    {
        Gantry::GLView_Linux view;
        created = view.Create("test", 64, 64);
        error = view.GetError();
        EXPECT_FALSE(view.HasContext());
    }
    Gantry::SetDebugSink(previous);
    SDL_GL_ResetAttributes();
    EXPECT_FALSE(created);
    EXPECT_EQ(error.rfind("SDL_GL_CreateContext", 0), 0u) << error;
    EXPECT_EQ(g_printed, "Failed to create ES context\n");
}

}  // namespace
