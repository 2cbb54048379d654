#include "engine/platform/app/GLView_Linux.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Debug.h"

namespace {

std::string g_printed;
void Capture(const char* text) {
    g_printed += text;
}

// The driver stays loaded past each window: unloaded, the leak checker
// could no longer tell its blocks from ours.
class GLViewLinuxWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};

// A viewport of any width rebuilds the window's framebuffer at the window's
// own size: the next frame binds it again.
TEST_F(GLViewLinuxWindow, ACustomFramebufferSizeRebuildsTheFramebuffer) {
    Gantry::GLView_Linux view;
    ASSERT_TRUE(view.Create("test", 96, 64)) << view.GetError();
    int deleted = 0;
    struct Count {
        int* n;
        void Deleted() { ++*n; }
    } count{&deleted};
    view.SetFramebufferDeletedListener(Gantry::Delegate0<void>(&count, &Count::Deleted));
    EXPECT_FALSE(view.IsFramebufferLost());
    Gantry::SetCustomFramebufferSize(48, 32);
    EXPECT_TRUE(view.IsFramebufferLost());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(view.GetFramebufferWidth(), 96);
    EXPECT_EQ(view.GetFramebufferHeight(), 64);
    view.CreateFrameBufferIfNeeded();
    EXPECT_FALSE(view.IsFramebufferLost());
}

// An OpenGL ES context cannot be forward compatible: the driver refuses it,
// so the window opens and its context does not.
TEST_F(GLViewLinuxWindow, AContextThatCannotBeCreatedIsNamedInTheLog) {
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

// A window resized to another shape keeps its size and holds the picture
// of the shape it opened with centred, the margins split evenly.
TEST_F(GLViewLinuxWindow, AResizedWindowHoldsThePictureCentred) {
    Gantry::GLView_Linux view;
    ASSERT_TRUE(view.Create("test", 96, 64)) << view.GetError();
    struct Case {
        int width, height, pictureWidth, pictureHeight, left, bottom, top;
    };
    const Case cases[] = {
        {300, 64, 96, 64, 102, 0, 0},       // wider: margins left and right
        {301, 64, 96, 64, 102, 0, 0},       // the odd pixel goes right
        {192, 400, 192, 128, 0, 136, 136},  // taller: margins below and above
        {97, 201, 97, 64, 0, 68, 69},       // the odd pixel goes above
        {150, 100, 150, 100, 0, 0, 0},      // the same shape fills the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_SetWindowSize(view.GetWindow(), c.width, c.height);
        view.OnResized();
        int width = 0, height = 0;
        SDL_GetWindowSize(view.GetWindow(), &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(view.GetDrawableWidth(), c.width);
        EXPECT_EQ(view.GetDrawableHeight(), c.height);
        EXPECT_EQ(view.GetFramebufferWidth(), c.pictureWidth);
        EXPECT_EQ(view.GetFramebufferHeight(), c.pictureHeight);
        EXPECT_EQ(view.GetPictureLeft(), c.left);
        EXPECT_EQ(view.GetPictureBottom(), c.bottom);
        EXPECT_EQ(view.GetPictureTop(), c.top);
        EXPECT_TRUE(view.IsFramebufferLost());
        view.CreateFrameBufferIfNeeded();
    }
}

TEST(GLViewLinuxShape, TheFittedSizeIsTheLargestOfTheShapeInside) {
    struct Case {
        int width, height, aspectWidth, aspectHeight, fittedWidth, fittedHeight;
    };
    const Case cases[] = {
        {960, 640, 960, 640, 960, 640},     // the same shape
        {1920, 640, 960, 640, 960, 640},    // wider: the height decides
        {960, 1200, 960, 640, 960, 640},    // taller: the width decides
        {1000, 750, 1024, 768, 1000, 750},  // a tablet's shape, smaller
        {1, 1, 960, 640, 1, 1},             // never below a pixel
        {500, 300, 0, 640, 500, 300},       // no shape: the size as asked
    };
    for (const Case& c : cases) {
        const Gantry::GLView_Linux::Size fitted =
            Gantry::GLView_Linux::FitToShape(c.width, c.height, c.aspectWidth, c.aspectHeight);
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height;
    }
}

}  // namespace
