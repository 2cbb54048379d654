#include "engine/platform/app/GLView_Linux.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// What a present leaves in the window's back buffer: the offscreen driver's
// surface keeps it over the swap (and keeps the size the window opened
// with, so a resized window is looked at only within it). Bottom row first,
// RGBA.
struct BackBuffer {
    using GetIntegerv = void (*)(GLenum, GLint*);
    using GetFloatv = void (*)(GLenum, GLfloat*);
    using ClearColour = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using Clear = void (*)(GLbitfield);
    using Toggle = void (*)(GLenum);
    using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    template <typename F>
    static F Find(const char* name) {
        return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    }
    GetIntegerv getIntegerv = Find<GetIntegerv>("glGetIntegerv");
    GetFloatv getFloatv = Find<GetFloatv>("glGetFloatv");
    ClearColour clearColour = Find<ClearColour>("glClearColor");
    Clear clear = Find<Clear>("glClear");
    Toggle disable = Find<Toggle>("glDisable");
    ReadPixels readPixels = Find<ReadPixels>("glReadPixels");

    std::vector<uint8_t> Read(int width, int height) const {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

// The drawable outside the picture is painted black at each present, over
// whatever the frame left there; the picture and the renderer's clear colour
// and scissor stay as they were.
TEST_F(GLViewLinuxWindow, APresentPaintsTheMarginsBlackAndLeavesThePicture) {
    Gantry::GLView_Linux view;
    ASSERT_TRUE(view.Create("test", 200, 100)) << view.GetError();
    const BackBuffer gl;
    ASSERT_TRUE(gl.getIntegerv && gl.getFloatv && gl.clearColour && gl.clear && gl.disable && gl.readPixels);
    struct Case {
        int width, height;
    };
    // Wider (margins left and right), taller (below and above, the odd
    // pixel above), and the opening size (no margins: the whole drawable
    // is the frame's).
    const Case cases[] = {{200, 60}, {101, 81}, {200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_SetWindowSize(view.GetWindow(), c.width, c.height);
        view.OnResized();
        view.CreateFrameBufferIfNeeded();
        view.SetFramebuffer();
        // A frame that covered the whole drawable in red.
        gl.disable(GL_SCISSOR_TEST);
        gl.clearColour(1.0f, 0.0f, 0.0f, 1.0f);
        gl.clear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(view.PresentFramebuffer());
        const int width = view.GetDrawableWidth(), height = view.GetDrawableHeight();
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        const std::vector<uint8_t> pixels = gl.Read(width, height);
        const int left = view.GetPictureLeft(), bottom = view.GetPictureBottom();
        const int right = left + view.GetFramebufferWidth(), top = bottom + view.GetFramebufferHeight();
        int wrongMargin = 0, wrongPicture = 0, margin = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                const bool inPicture = x >= left && x < right && y >= bottom && y < top;
                const uint8_t want[3] = {uint8_t(inPicture ? 255 : 0), 0, 0};
                const bool same = p[0] == want[0] && p[1] == want[1] && p[2] == want[2] && p[3] == 255;
                if (!inPicture) ++margin;
                if (!same) ++(inPicture ? wrongPicture : wrongMargin);
            }
        }
        EXPECT_EQ(margin, c.width * c.height - view.GetFramebufferWidth() * view.GetFramebufferHeight());
        EXPECT_EQ(wrongMargin, 0) << "margin pixels not black";
        EXPECT_EQ(wrongPicture, 0) << "picture pixels not as the frame left them";
        GLfloat colour[4] = {};
        gl.getFloatv(GL_COLOR_CLEAR_VALUE, colour);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(colour[1], 0.0f);
        GLint scissored = -1;
        gl.getIntegerv(GL_SCISSOR_TEST, &scissored);
        EXPECT_EQ(scissored, 0);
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
